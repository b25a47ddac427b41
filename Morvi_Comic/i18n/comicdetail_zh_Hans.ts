<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>Morvi</name>
    <message>
        <source>Comic</source>
        <translation>漫画</translation>
    </message>
    <message>
        <source>Read</source>
        <translation>阅读</translation>
    </message>
    <message>
        <source>Unlike</source>
        <translation>取消喜欢</translation>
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
        <translation>阅读</translation>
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
        <translation>链接已复制</translation>
    </message>
    <message>
        <source>Copy Link</source>
        <translation>复制链接</translation>
    </message>
    <message>
        <source>%1</source>
        <translation>%1</translation>
    </message>
    <message numerus="yes">
        <source>%n episode(s)</source>
        <translation>
            <numerusform>%n 话</numerusform>
        </translation>
    </message>
    <message>
        <source>Ongoing</source>
        <translation>连载中</translation>
    </message>
    <message>
        <source>MC Code</source>
        <translation>MC 代码</translation>
    </message>
    <message>
        <source>Copy MC Code</source>
        <translation>复制 MC 代码</translation>
    </message>
    <message>
        <source>Copied MC Code</source>
        <translation>已复制 MC 代码</translation>
    </message>
    <message>
        <source>Similar Comics</source>
        <translation>相似漫画</translation>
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
        <translation>上传者</translation>
    </message>
    <message>
        <source>Episode %1: %2</source>
        <translation>第 %1 话：%2</translation>
    </message>
    <message>
        <source>#%1  %2</source>
        <translation>#%1  %2</translation>
    </message>
    <message>
        <source>Show more</source>
        <translation>展开</translation>
    </message>
    <message>
        <source>Show less</source>
        <translation>收起</translation>
    </message>
    <message>
        <source>Comic not found.</source>
        <translation>未找到该漫画。</translation>
    </message>
    <message>
        <source>Loading folders</source>
        <translation>正在加载收藏夹</translation>
    </message>
    <message>
        <source>Move</source>
        <translation>移动</translation>
    </message>
    <message>
        <source>No Folders</source>
        <translation>没有收藏夹</translation>
    </message>
</context>
</TS>
