<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_Hans" sourcelanguage="en">
<context>
    <name>Morvi</name>
    <message>
        <source>Continue Reading</source>
        <translation>继续阅读</translation>
    </message>
    <message>
        <source>Failed to load recommendations.</source>
        <translation>推荐加载失败。</translation>
    </message>
    <message>
        <source>Failed to load latest comics.</source>
        <translation>最新漫画加载失败。</translation>
    </message>
    <message>
        <source>Failed to load rankings.</source>
        <translation>排行榜加载失败。</translation>
    </message>
    <message>
        <source>No Comics</source>
        <translation>暂无漫画</translation>
    </message>
    <message>
        <source>Check back later.</source>
        <translation>请稍后再来看看。</translation>
    </message>
    <message>
        <source>Last 24 Hours</source>
        <translation>最近 24 小时</translation>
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
        <translation>时间范围</translation>
    </message>
    <message>
        <source>No Rankings</source>
        <translation>暂无排行</translation>
    </message>
    <message>
        <source>Check back later for top comics.</source>
        <translation>稍后再来看看热门漫画。</translation>
    </message>
</context>
</TS>
