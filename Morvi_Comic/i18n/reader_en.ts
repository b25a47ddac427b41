<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>Morvi</name>
    <message>
        <source>Failed to load pages.</source>
        <translation>Failed to load pages.</translation>
    </message>
    <message>
        <source>Advertisement</source>
        <translation>Advertisement</translation>
    </message>
    <message>
        <source>Pages</source>
        <translation>Pages</translation>
    </message>
    <message>
        <source>Page %1 of %2</source>
        <translation>Page %1 of %2</translation>
    </message>
    <message>
        <source>Previous Episode</source>
        <translation>Previous Episode</translation>
    </message>
    <message>
        <source>Next Episode</source>
        <translation>Next Episode</translation>
    </message>
</context>
</TS>
