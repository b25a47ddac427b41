<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_Hant" sourcelanguage="en">
<context>
    <name>Morvi</name>
    <message>
        <source>Bio cannot be empty.</source>
        <translation>簡介不能為空。</translation>
    </message>
    <message>
        <source>Failed to update bio.</source>
        <translation>更新簡介失敗。</translation>
    </message>
    <message>
        <source>Failed to upload avatar.</source>
        <translation>上傳頭像失敗。</translation>
    </message>
    <message>
        <source>v%1 (%2)</source>
        <translation>v%1（%2）</translation>
    </message>
    <message>
        <source>Avatar</source>
        <translation>頭像</translation>
    </message>
    <message>
        <source>Change Avatar</source>
        <translation>更換頭像</translation>
    </message>
    <message>
        <source>Bio</source>
        <translation>簡介</translation>
    </message>
    <message>
        <source>%1/1000</source>
        <translation>%1/1000</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>儲存</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>編輯</translation>
    </message>
    <message>
        <source>Appearance</source>
        <translation>外觀</translation>
    </message>
    <message>
        <source>Theme</source>
        <translation>主題</translation>
    </message>
    <message>
        <source>System</source>
        <translation>跟隨系統</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>淺色</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>深色</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>語言</translation>
    </message>
    <message>
        <source>Reading</source>
        <translation>閱讀</translation>
    </message>
    <message>
        <source>Image Quality</source>
        <translation>圖片品質</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>標準</translation>
    </message>
    <message>
        <source>HD</source>
        <translation>高畫質</translation>
    </message>
    <message>
        <source>Log Out</source>
        <translation>登出</translation>
    </message>
    <message>
        <source>Are you sure you want to log out?</source>
        <translation>確定要登出嗎？</translation>
    </message>
    <message>
        <source>Choose Avatar</source>
        <translation>選擇頭像</translation>
    </message>
    <message>
        <source>Pictures (*.png *.jpg *.jpeg *.webp *.gif *.bmp)</source>
        <translation>圖片 (*.png *.jpg *.jpeg *.webp *.gif *.bmp)</translation>
    </message>
    <message>
        <source>Move and Scale</source>
        <translation>移動和縮放</translation>
    </message>
    <message>
        <source>Avatar crop area</source>
        <translation>頭像裁剪區域</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>縮放</translation>
    </message>
    <message>
        <source>Failed to load bookmarks.</source>
        <translation>載入書籤失敗。</translation>
    </message>
    <message>
        <source>Default Folder</source>
        <translation>預設收藏夾</translation>
    </message>
</context>
</TS>
