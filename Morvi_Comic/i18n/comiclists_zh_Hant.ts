<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_Hant" sourcelanguage="en">
<context>
    <name>Morvi</name>
    <message>
        <source>Latest Updates</source>
        <translation>最近更新</translation>
    </message>
    <message>
        <source>For You</source>
        <translation>為你推薦</translation>
    </message>
    <message>
        <source>Newest first</source>
        <translation>最新在前</translation>
    </message>
    <message>
        <source>Oldest first</source>
        <translation>最早在前</translation>
    </message>
    <message>
        <source>Reverse the episode order</source>
        <translation>反轉章節順序</translation>
    </message>
    <message>
        <source>%1, read</source>
        <translation>%1，已讀</translation>
    </message>
    <message>
        <source>#%1  ·  %2</source>
        <translation>#%1  ·  %2</translation>
    </message>
</context>
</TS>
