<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>Morvi</name>
    <message>
        <source>Failed to load pages.</source>
        <translation>页面加载失败。</translation>
    </message>
    <message>
        <source>Advertisement</source>
        <translation>广告</translation>
    </message>
    <message>
        <source>Pages</source>
        <translation>页面</translation>
    </message>
    <message>
        <source>Previous Episode</source>
        <translation>上一话</translation>
    </message>
    <message>
        <source>Next Episode</source>
        <translation>下一话</translation>
    </message>
    <message>
        <source>Episode</source>
        <translation>话</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Page</source>
        <translation>页</translation>
    </message>
    <message>
        <source>Reader</source>
        <translation>阅读器</translation>
    </message>
    <message>
        <source>Reader Settings</source>
        <translation>阅读设置</translation>
    </message>
    <message>
        <source>Reading Mode</source>
        <translation>阅读模式</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>模式</translation>
    </message>
    <message>
        <source>Vertical</source>
        <translation>纵向</translation>
    </message>
    <message>
        <source>Horizontal</source>
        <translation>横向</translation>
    </message>
    <message>
        <source>Horizontal Page Direction</source>
        <translation>横向翻页方向</translation>
    </message>
    <message>
        <source>Direction</source>
        <translation>方向</translation>
    </message>
    <message>
        <source>Left to Right</source>
        <translation>从左到右</translation>
    </message>
    <message>
        <source>Right to Left</source>
        <translation>从右到左</translation>
    </message>
    <message>
        <source>Brightness</source>
        <translation>亮度</translation>
    </message>
    <message>
        <source>This page could not be loaded.</source>
        <translation>此页无法加载。</translation>
    </message>
    <message>
        <source>This page's picture is damaged.</source>
        <translation>此页的图片已损坏。</translation>
    </message>
    <message>
        <source>Visit Advertiser</source>
        <translation>访问广告主</translation>
    </message>
    <message>
        <source>Reader controls</source>
        <translation>阅读器控件</translation>
    </message>
    <message>
        <source>%1, pages</source>
        <translation>%1，页面</translation>
    </message>
    <message>
        <source>Going to page %1 of %2</source>
        <translation>正在前往第 %1 页，共 %2 页</translation>
    </message>
    <message>
        <source>This page did not load. Trying again…</source>
        <translation>此页面未能加载，正在重试…</translation>
    </message>
</context>
</TS>
