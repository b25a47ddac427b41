<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW" sourcelanguage="en">
<context>
    <name>Morvi</name>
    <message>
        <source>Failed to load pages.</source>
        <translation>頁面載入失敗。</translation>
    </message>
    <message>
        <source>Advertisement</source>
        <translation>廣告</translation>
    </message>
    <message>
        <source>Pages</source>
        <translation>頁面</translation>
    </message>
    <message>
        <source>Previous Episode</source>
        <translation>上一話</translation>
    </message>
    <message>
        <source>Next Episode</source>
        <translation>下一話</translation>
    </message>
    <message>
        <source>Episode</source>
        <translation>話</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>Page</source>
        <translation>頁</translation>
    </message>
    <message>
        <source>Reader</source>
        <translation>閱讀器</translation>
    </message>
    <message>
        <source>Reader Settings</source>
        <translation>閱讀設定</translation>
    </message>
    <message>
        <source>Reading Mode</source>
        <translation>閱讀模式</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>模式</translation>
    </message>
    <message>
        <source>Vertical</source>
        <translation>縱向</translation>
    </message>
    <message>
        <source>Horizontal</source>
        <translation>橫向</translation>
    </message>
    <message>
        <source>Horizontal Page Direction</source>
        <translation>橫向翻頁方向</translation>
    </message>
    <message>
        <source>Direction</source>
        <translation>方向</translation>
    </message>
    <message>
        <source>Left to Right</source>
        <translation>從左到右</translation>
    </message>
    <message>
        <source>Right to Left</source>
        <translation>從右到左</translation>
    </message>
    <message>
        <source>Brightness</source>
        <translation>亮度</translation>
    </message>
    <message>
        <source>This page could not be loaded.</source>
        <translation>此頁無法載入。</translation>
    </message>
    <message>
        <source>This page's picture is damaged.</source>
        <translation>此頁的圖片已損壞。</translation>
    </message>
    <message>
        <source>Visit Advertiser</source>
        <translation>造訪廣告主</translation>
    </message>
    <message>
        <source>Reader controls</source>
        <translation>閱讀器控制項</translation>
    </message>
    <message>
        <source>%1, pages</source>
        <translation>%1，頁面</translation>
    </message>
    <message>
        <source>Going to page %1 of %2</source>
        <translation>正在前往第 %1 頁，共 %2 頁</translation>
    </message>
    <message>
        <source>This page did not load. Trying again…</source>
        <translation>此頁面未能載入，正在重試…</translation>
    </message>
</context>
</TS>
