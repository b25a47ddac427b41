<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>Morvi</name>
    <message>
        <source>View all %1 replies</source>
        <translation>View all %1 replies</translation>
    </message>
    <message>
        <source>@%1</source>
        <translation>@%1</translation>
    </message>
    <message>
        <source>You</source>
        <translation>You</translation>
    </message>
    <message>
        <source>Replying to @%1</source>
        <translation>Replying to @%1</translation>
    </message>
    <message>
        <source>Write a comment...</source>
        <translation>Write a comment...</translation>
    </message>
    <message>
        <source>Write a reply...</source>
        <translation>Write a reply...</translation>
    </message>
    <message>
        <source>Hmm</source>
        <translation>Hmm</translation>
    </message>
    <message>
        <source>Cancel reply</source>
        <translation>Cancel reply</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>Sending</source>
        <translation>Sending</translation>
    </message>
    <message>
        <source>Send again?</source>
        <translation>Send again?</translation>
    </message>
    <message>
        <source>Your comment may already be posted: the service has not confirmed it yet.</source>
        <translation>Your comment may already be posted: the service has not confirmed it yet.</translation>
    </message>
    <message>
        <source>Keep Waiting</source>
        <translation>Keep Waiting</translation>
    </message>
    <message>
        <source>Send Again</source>
        <translation>Send Again</translation>
    </message>
</context>
</TS>
