<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW" sourcelanguage="en">
<context>
    <name>Morvi</name>
    <message>
        <source>Comic</source>
        <translation>漫畫</translation>
    </message>
    <message>
        <source>Continue EP. %1</source>
        <translation>繼續第 %1 話</translation>
    </message>
    <message>
        <source>Read</source>
        <translation>閱讀</translation>
    </message>
    <message>
        <source>Like</source>
        <translation>喜歡</translation>
    </message>
    <message>
        <source>Unlike</source>
        <translation>取消喜歡</translation>
    </message>
    <message>
        <source>Tolimo</source>
        <translation>托利莫</translation>
    </message>
    <message>
        <source>Remove Tolimo</source>
        <translation>取消托利莫</translation>
    </message>
    <message>
        <source>Reads</source>
        <translation>閱讀</translation>
    </message>
    <message>
        <source>Bookmarks</source>
        <translation>收藏</translation>
    </message>
    <message>
        <source>Bookmarked</source>
        <translation>已收藏</translation>
    </message>
    <message>
        <source>Bookmark</source>
        <translation>收藏</translation>
    </message>
    <message>
        <source>Share</source>
        <translation>分享</translation>
    </message>
    <message>
        <source>Link Copied</source>
        <translation>連結已複製</translation>
    </message>
    <message>
        <source>Copy Link</source>
        <translation>複製連結</translation>
    </message>
    <message>
        <source>%1</source>
        <translation>%1</translation>
    </message>
    <message>
        <source>episodes_unit</source>
        <translation> 話</translation>
    </message>
    <message>
        <source>Completed</source>
        <translation>已完結</translation>
    </message>
    <message>
        <source>Ongoing</source>
        <translation>連載中</translation>
    </message>
    <message>
        <source>MC Code</source>
        <translation>MC 代碼</translation>
    </message>
    <message>
        <source>Copy MC Code</source>
        <translation>複製 MC 代碼</translation>
    </message>
    <message>
        <source>Copied MC Code</source>
        <translation>已複製 MC 代碼</translation>
    </message>
    <message>
        <source>Sponsored</source>
        <translation>贊助</translation>
    </message>
    <message>
        <source>Episodes</source>
        <translation>章節</translation>
    </message>
    <message>
        <source>Similar Comics</source>
        <translation>相似漫畫</translation>
    </message>
    <message>
        <source>Authors</source>
        <translation>作者</translation>
    </message>
    <message>
        <source>Translation Teams</source>
        <translation>翻譯組</translation>
    </message>
    <message>
        <source>Comments</source>
        <translation>評論</translation>
    </message>
    <message>
        <source>(%1)</source>
        <translation>（%1）</translation>
    </message>
    <message>
        <source>No comments yet</source>
        <translation>暫無評論</translation>
    </message>
    <message>
        <source>Tags</source>
        <translation>標籤</translation>
    </message>
    <message>
        <source>Languages</source>
        <translation>語言</translation>
    </message>
    <message>
        <source>騎士</source>
        <translation>騎士</translation>
    </message>
    <message>
        <source>@</source>
        <translation>@</translation>
    </message>
    <message>
        <source>Episode %1: %2</source>
        <translation>第 %1 話：%2</translation>
    </message>
    <message>
        <source>#%1  %2</source>
        <translation>#%1  %2</translation>
    </message>
    <message>
        <source>pages_unit</source>
        <translation> 頁</translation>
    </message>
    <message>
        <source>Show more</source>
        <translation>展開</translation>
    </message>
    <message>
        <source>Show less</source>
        <translation>收起</translation>
    </message>
    <message>
        <source>Comic not found.</source>
        <translation>找不到該漫畫。</translation>
    </message>
    <message>
        <source>English</source>
        <translation>英語</translation>
    </message>
    <message>
        <source>Japanese</source>
        <translation>日語</translation>
    </message>
    <message>
        <source>Korean</source>
        <translation>韓語</translation>
    </message>
    <message>
        <source>Move to Folder</source>
        <translation>移動到收藏夾</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>關閉</translation>
    </message>
    <message>
        <source>Loading folders</source>
        <translation>正在載入收藏夾</translation>
    </message>
    <message>
        <source>Default Folder</source>
        <translation>預設收藏夾</translation>
    </message>
    <message>
        <source>Remove Bookmark</source>
        <translation>取消收藏</translation>
    </message>
    <message>
        <source>Move</source>
        <translation>移動</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>儲存</translation>
    </message>
</context>
</TS>
