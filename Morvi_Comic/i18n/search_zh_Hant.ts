<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_Hant" sourcelanguage="en">
<context>
    <name>Morvi</name>
    <message>
        <source>Search failed. Please try again.</source>
        <translation>搜尋失敗，請再試一次。</translation>
    </message>
    <message>
        <source>Categories</source>
        <translation>分類</translation>
    </message>
    <message>
        <source>Relevance</source>
        <translation>相關度</translation>
    </message>
    <message>
        <source>Results</source>
        <translation>結果</translation>
    </message>
    <message>
        <source>%1 result%2</source>
        <translation>%1 個結果%2</translation>
    </message>
    <message>
        <source>Filters unavailable</source>
        <translation>暫無可用篩選</translation>
    </message>
    <message>
        <source>Tap Search to search comics</source>
        <translation>點按「搜尋」以搜尋漫畫</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>清除</translation>
    </message>
    <message>
        <source>Filters</source>
        <translation>篩選</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>套用</translation>
    </message>
    <message>
        <source>No Results</source>
        <translation>沒有結果</translation>
    </message>
    <message>
        <source>Try a different search term or adjust filters.</source>
        <translation>請嘗試其他搜尋字詞或調整篩選條件。</translation>
    </message>
    <message>
        <source>Search comics...</source>
        <translation>搜尋漫畫…</translation>
    </message>
    <message>
        <source>Suggestions</source>
        <translation>搜尋建議</translation>
    </message>
</context>
</TS>
