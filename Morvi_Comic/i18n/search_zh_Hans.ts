<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_Hans" sourcelanguage="en">
<context>
    <name>Morvi</name>
    <message>
        <source>Search failed. Please try again.</source>
        <translation>搜索失败，请重试。</translation>
    </message>
    <message>
        <source>Categories</source>
        <translation>分类</translation>
    </message>
    <message>
        <source>Relevance</source>
        <translation>相关度</translation>
    </message>
    <message>
        <source>Results</source>
        <translation>结果</translation>
    </message>
    <message>
        <source>%1 result%2</source>
        <translation>%1 个结果%2</translation>
    </message>
    <message>
        <source>Loading filters</source>
        <translation>正在加载筛选</translation>
    </message>
    <message>
        <source>Filters unavailable</source>
        <translation>暂无可用筛选</translation>
    </message>
    <message>
        <source>Tap Search to search comics</source>
        <translation>点按“搜索”以搜索漫画</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>清除</translation>
    </message>
    <message>
        <source>Filters</source>
        <translation>筛选</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>应用</translation>
    </message>
    <message>
        <source>No Results</source>
        <translation>无结果</translation>
    </message>
    <message>
        <source>Try a different search term or adjust filters.</source>
        <translation>请尝试其他搜索词或调整筛选条件。</translation>
    </message>
    <message>
        <source>Search comics...</source>
        <translation>搜索漫画…</translation>
    </message>
    <message>
        <source>Suggestions</source>
        <translation>搜索建议</translation>
    </message>
    <message>
        <source>Chinese</source>
        <translation>中文</translation>
    </message>
    <message>
        <source>Vietnamese</source>
        <translation>越南语</translation>
    </message>
    <message>
        <source>French</source>
        <translation>法语</translation>
    </message>
    <message>
        <source>Spanish</source>
        <translation>西班牙语</translation>
    </message>
    <message>
        <source>German</source>
        <translation>德语</translation>
    </message>
    <message>
        <source>Portuguese</source>
        <translation>葡萄牙语</translation>
    </message>
    <message>
        <source>Italian</source>
        <translation>意大利语</translation>
    </message>
    <message>
        <source>Russian</source>
        <translation>俄语</translation>
    </message>
    <message>
        <source>Thai</source>
        <translation>泰语</translation>
    </message>
    <message>
        <source>Indonesian</source>
        <translation>印度尼西亚语</translation>
    </message>
    <message>
        <source>Skip to Results</source>
        <translation>跳到结果</translation>
    </message>
    <message>
        <source>Filters are on</source>
        <translation>已启用筛选</translation>
    </message>
</context>
</TS>
