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
        <source>Tags</source>
        <translation>標籤</translation>
    </message>
    <message>
        <source>Translation Teams</source>
        <translation>翻譯組</translation>
    </message>
    <message>
        <source>Languages</source>
        <translation>語言</translation>
    </message>
    <message>
        <source>Relevance</source>
        <translation>相關度</translation>
    </message>
    <message>
        <source>Latest</source>
        <translation>最新</translation>
    </message>
    <message>
        <source>Most Read</source>
        <translation>最多閱讀</translation>
    </message>
    <message>
        <source>Most Bookmarked</source>
        <translation>最多收藏</translation>
    </message>
    <message>
        <source>Most Liked</source>
        <translation>最多按讚</translation>
    </message>
    <message>
        <source>Results</source>
        <translation>結果</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>搜尋</translation>
    </message>
    <message>
        <source>%1 result%2</source>
        <translation>%1 個結果%2</translation>
    </message>
    <message>
        <source>Sort</source>
        <translation>排序</translation>
    </message>
    <message>
        <source>Completed</source>
        <translation>已完結</translation>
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
        <source>Profile</source>
        <translation>個人資料</translation>
    </message>
    <message>
        <source>Search comics...</source>
        <translation>搜尋漫畫…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Suggestions</source>
        <translation>搜尋建議</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>返回</translation>
    </message>
    <message>
        <source>%1 by %2</source>
        <translation>%1，作者：%2</translation>
    </message>
</context>
</TS>
