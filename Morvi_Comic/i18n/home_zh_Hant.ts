<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_Hant" sourcelanguage="en">
<context>
    <name>Morvi</name>
    <message>
        <source>Continue Reading</source>
        <translation>繼續閱讀</translation>
    </message>
    <message>
        <source>Failed to load recommendations.</source>
        <translation>推薦載入失敗。</translation>
    </message>
    <message>
        <source>Failed to load latest comics.</source>
        <translation>最新漫畫載入失敗。</translation>
    </message>
    <message>
        <source>Failed to load rankings.</source>
        <translation>排行榜載入失敗。</translation>
    </message>
    <message>
        <source>No Comics</source>
        <translation>暫無漫畫</translation>
    </message>
    <message>
        <source>Check back later.</source>
        <translation>請稍後再來看看。</translation>
    </message>
    <message>
        <source>Last 24 Hours</source>
        <translation>最近 24 小時</translation>
    </message>
    <message>
        <source>Last 7 Days</source>
        <translation>最近 7 天</translation>
    </message>
    <message>
        <source>Last 30 Days</source>
        <translation>最近 30 天</translation>
    </message>
    <message>
        <source>Time Range</source>
        <translation>時間範圍</translation>
    </message>
    <message>
        <source>No Rankings</source>
        <translation>暫無排行</translation>
    </message>
    <message>
        <source>Check back later for top comics.</source>
        <translation>稍後再來看看熱門漫畫。</translation>
    </message>
</context>
</TS>
