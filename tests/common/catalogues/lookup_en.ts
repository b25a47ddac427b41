<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" sourcelanguage="en">
<context>
    <name>Morvi</name>
    <message>
        <source>Greeting</source>
        <translation>Hello</translation>
    </message>
    <message>
        <source>Same as its key</source>
        <translation>Same as its key</translation>
    </message>
</context>
</TS>
