<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>Morvi</name>
    <message>
        <source>Failed to load pages.</source>
        <translation>Failed to load pages.</translation>
    </message>
</context>
</TS>
