<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW" sourcelanguage="en">
<context>
    <name>Morvi</name>
    <message>
        <source>Failed to load pages.</source>
        <translation>頁面載入失敗。</translation>
    </message>
</context>
</TS>
