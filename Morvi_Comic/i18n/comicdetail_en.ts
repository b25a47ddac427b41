<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>Morvi</name>
    <message>
        <source>Comic</source>
        <translation>Comic</translation>
    </message>
    <message>
        <source>Read</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>Unlike</source>
        <translation>Unlike</translation>
    </message>
    <message>
        <source>Tolimo</source>
        <translation>Tolimo</translation>
    </message>
    <message>
        <source>Remove Tolimo</source>
        <translation>Remove Tolimo</translation>
    </message>
    <message>
        <source>Reads</source>
        <translation>Reads</translation>
    </message>
    <message>
        <source>Bookmarks</source>
        <translation>Bookmarks</translation>
    </message>
    <message>
        <source>Bookmarked</source>
        <translation>Bookmarked</translation>
    </message>
    <message>
        <source>Bookmark</source>
        <translation>Bookmark</translation>
    </message>
    <message>
        <source>Share</source>
        <translation>Share</translation>
    </message>
    <message>
        <source>Link Copied</source>
        <translation>Link Copied</translation>
    </message>
    <message>
        <source>Copy Link</source>
        <translation>Copy Link</translation>
    </message>
    <message>
        <source>%1</source>
        <translation>%1</translation>
    </message>
    <message numerus="yes">
        <source>%n episode(s)</source>
        <translation>
            <numerusform>%n episode</numerusform>
            <numerusform>%n episodes</numerusform>
        </translation>
    </message>
    <message>
        <source>Ongoing</source>
        <translation>Ongoing</translation>
    </message>
    <message>
        <source>MC Code</source>
        <translation>MC Code</translation>
    </message>
    <message>
        <source>Copy MC Code</source>
        <translation>Copy MC Code</translation>
    </message>
    <message>
        <source>Copied MC Code</source>
        <translation>Copied MC Code</translation>
    </message>
    <message>
        <source>Similar Comics</source>
        <translation>Similar Comics</translation>
    </message>
    <message>
        <source>Authors</source>
        <translation>Authors</translation>
    </message>
    <message>
        <source>(%1)</source>
        <translation>(%1)</translation>
    </message>
    <message>
        <source>騎士</source>
        <translation>Uploader</translation>
    </message>
    <message>
        <source>Episode %1: %2</source>
        <translation>Episode %1: %2</translation>
    </message>
    <message>
        <source>#%1  %2</source>
        <translation>#%1  %2</translation>
    </message>
    <message>
        <source>Show more</source>
        <translation>Show more</translation>
    </message>
    <message>
        <source>Show less</source>
        <translation>Show less</translation>
    </message>
    <message>
        <source>Comic not found.</source>
        <translation>Comic not found.</translation>
    </message>
    <message>
        <source>Loading folders</source>
        <translation>Loading folders</translation>
    </message>
    <message>
        <source>Move</source>
        <translation>Move</translation>
    </message>
    <message>
        <source>No Folders</source>
        <translation>No Folders</translation>
    </message>
</context>
</TS>
