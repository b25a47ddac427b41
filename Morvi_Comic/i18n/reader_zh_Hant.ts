<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW" sourcelanguage="en">
<context>
    <name>Morvi</name>
    <message>
        <source>Failed to load pages.</source>
        <translation>頁面載入失敗。</translation>
    </message>
    <message>
        <source>Advertisement</source>
        <translation>廣告</translation>
    </message>
    <message>
        <source>Pages</source>
        <translation>頁面</translation>
    </message>
    <message>
        <source>Page %1 of %2</source>
        <translation>第 %1 頁，共 %2 頁</translation>
    </message>
    <message>
        <source>Previous Episode</source>
        <translation>上一話</translation>
    </message>
    <message>
        <source>Next Episode</source>
        <translation>下一話</translation>
    </message>
</context>
</TS>
