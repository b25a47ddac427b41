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
</context>
</TS>
