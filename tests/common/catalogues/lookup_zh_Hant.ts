<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" sourcelanguage="en">
<context>
    <name>Morvi</name>
    <message>
        <source>Greeting</source>
        <translation>你好（繁）</translation>
    </message>
    <message>
        <source>Only in Hant</source>
        <translation>只在繁體</translation>
    </message>
</context>
</TS>
