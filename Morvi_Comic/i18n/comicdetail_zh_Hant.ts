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
        <source>Read</source>
        <translation>閱讀</translation>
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
    <message numerus="yes">
        <source>%n episode(s)</source>
        <translation>
            <numerusform>%n 話</numerusform>
        </translation>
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
        <source>Similar Comics</source>
        <translation>相似漫畫</translation>
    </message>
    <message>
        <source>Authors</source>
        <translation>作者</translation>
    </message>
    <message>
        <source>(%1)</source>
        <translation>（%1）</translation>
    </message>
    <message>
        <source>騎士</source>
        <translation>上傳者</translation>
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
        <source>Loading folders</source>
        <translation>正在載入收藏夾</translation>
    </message>
    <message>
        <source>Move</source>
        <translation>移動</translation>
    </message>
    <message>
        <source>No Folders</source>
        <translation>沒有收藏夾</translation>
    </message>
</context>
</TS>
