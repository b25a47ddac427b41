<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>Morvi</name>
    <message>
        <source>Continue Reading</source>
        <translation>Continue Reading</translation>
    </message>
    <message>
        <source>Failed to load recommendations.</source>
        <translation>Failed to load recommendations.</translation>
    </message>
    <message>
        <source>Failed to load latest comics.</source>
        <translation>Failed to load latest comics.</translation>
    </message>
    <message>
        <source>Failed to load rankings.</source>
        <translation>Failed to load rankings.</translation>
    </message>
    <message>
        <source>No Comics</source>
        <translation>No Comics</translation>
    </message>
    <message>
        <source>Check back later.</source>
        <translation>Check back later.</translation>
    </message>
    <message>
        <source>Last 24 Hours</source>
        <translation>Last 24 Hours</translation>
    </message>
    <message>
        <source>Last 7 Days</source>
        <translation>Last 7 Days</translation>
    </message>
    <message>
        <source>Last 30 Days</source>
        <translation>Last 30 Days</translation>
    </message>
    <message>
        <source>Time Range</source>
        <translation>Time Range</translation>
    </message>
    <message>
        <source>No Rankings</source>
        <translation>No Rankings</translation>
    </message>
    <message>
        <source>Check back later for top comics.</source>
        <translation>Check back later for top comics.</translation>
    </message>
</context>
</TS>
