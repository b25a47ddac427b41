<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>Morvi</name>
    <message>
        <source>Latest Updates</source>
        <translation>Latest Updates</translation>
    </message>
    <message>
        <source>For You</source>
        <translation>For You</translation>
    </message>
    <message>
        <source>Latest</source>
        <translation>Latest</translation>
    </message>
    <message>
        <source>Most Read</source>
        <translation>Most Read</translation>
    </message>
    <message>
        <source>Most Bookmarked</source>
        <translation>Most Bookmarked</translation>
    </message>
    <message>
        <source>Most Liked</source>
        <translation>Most Liked</translation>
    </message>
    <message>
        <source>Sort</source>
        <translation>Sort</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Episodes</source>
        <translation>Episodes</translation>
    </message>
    <message>
        <source>Newest first</source>
        <translation>Newest first</translation>
    </message>
    <message>
        <source>Oldest first</source>
        <translation>Oldest first</translation>
    </message>
    <message>
        <source>Reverse the episode order</source>
        <translation>Reverse the episode order</translation>
    </message>
    <message>
        <source>%1, read</source>
        <translation>%1, read</translation>
    </message>
    <message>
        <source>#%1  ·  %2</source>
        <translation>#%1  ·  %2</translation>
    </message>
    <message>
        <source>pages_unit</source>
        <translation> pages</translation>
    </message>
    <message>
        <source>@</source>
        <translation>@</translation>
    </message>
</context>
</TS>
