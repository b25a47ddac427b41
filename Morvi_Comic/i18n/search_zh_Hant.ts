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
        <source>Loading filters</source>
        <translation>正在載入篩選</translation>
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
    <message>
        <source>Chinese</source>
        <translation>中文</translation>
    </message>
    <message>
        <source>Vietnamese</source>
        <translation>越南文</translation>
    </message>
    <message>
        <source>French</source>
        <translation>法文</translation>
    </message>
    <message>
        <source>Spanish</source>
        <translation>西班牙文</translation>
    </message>
    <message>
        <source>German</source>
        <translation>德文</translation>
    </message>
    <message>
        <source>Portuguese</source>
        <translation>葡萄牙文</translation>
    </message>
    <message>
        <source>Italian</source>
        <translation>義大利文</translation>
    </message>
    <message>
        <source>Russian</source>
        <translation>俄文</translation>
    </message>
    <message>
        <source>Thai</source>
        <translation>泰文</translation>
    </message>
    <message>
        <source>Indonesian</source>
        <translation>印尼文</translation>
    </message>
    <message>
        <source>Skip to Results</source>
        <translation>跳到結果</translation>
    </message>
    <message>
        <source>Filters are on</source>
        <translation>已啟用篩選</translation>
    </message>
</context>
</TS>
