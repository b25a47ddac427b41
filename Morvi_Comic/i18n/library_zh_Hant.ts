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
        <translation>載入收藏失敗。</translation>
    </message>
    <message>
        <source>Choose</source>
        <translation>選取</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>好</translation>
    </message>
    <message>
        <source>Reading History</source>
        <translation>閱讀紀錄</translation>
    </message>
    <message>
        <source>Delete All</source>
        <translation>全部刪除</translation>
    </message>
    <message>
        <source>Comic Detail</source>
        <translation>漫畫詳情</translation>
    </message>
    <message>
        <source>Delete History</source>
        <translation>刪除紀錄</translation>
    </message>
    <message>
        <source>More</source>
        <translation>更多</translation>
    </message>
    <message>
        <source>Failed to load reading history.</source>
        <translation>載入閱讀紀錄失敗。</translation>
    </message>
    <message>
        <source>No Reading History</source>
        <translation>尚無閱讀紀錄</translation>
    </message>
    <message>
        <source>Start reading a comic and it will appear here.</source>
        <translation>開始閱讀漫畫後，它會顯示在這裡。</translation>
    </message>
    <message>
        <source>Delete all reading history?</source>
        <translation>刪除全部閱讀紀錄？</translation>
    </message>
    <message>
        <source>%1 reading history entries will be removed.</source>
        <translation>將刪除 %1 筆閱讀紀錄。</translation>
    </message>
    <message>
        <source>Unable to Delete History</source>
        <translation>無法刪除紀錄</translation>
    </message>
    <message>
        <source>Failed to delete reading history.</source>
        <translation>刪除閱讀紀錄失敗。</translation>
    </message>
    <message>
        <source>Unable to Delete All History</source>
        <translation>無法刪除全部紀錄</translation>
    </message>
    <message>
        <source>Failed to delete all reading history.</source>
        <translation>刪除全部閱讀紀錄失敗。</translation>
    </message>
    <message>
        <source>New Folder</source>
        <translation>新增收藏夾</translation>
    </message>
    <message>
        <source>All Bookmarks</source>
        <translation>全部收藏</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>重新命名</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>刪除</translation>
    </message>
    <message>
        <source>Folder name</source>
        <translation>收藏夾名稱</translation>
    </message>
    <message>
        <source>Create</source>
        <translation>建立</translation>
    </message>
    <message>
        <source>Delete folder?</source>
        <translation>刪除收藏夾？</translation>
    </message>
    <message>
        <source>Bookmarks will be moved to the default folder.</source>
        <translation>收藏將移至預設收藏夾。</translation>
    </message>
    <message>
        <source>Folder options</source>
        <translation>收藏夾選項</translation>
    </message>
    <message>
        <source>No comics in this folder</source>
        <translation>此收藏夾中沒有漫畫</translation>
    </message>
    <message>
        <source>No bookmarks yet</source>
        <translation>還沒有收藏</translation>
    </message>
    <message>
        <source>Start browsing</source>
        <translation>去逛逛吧</translation>
    </message>
    <message>
        <source>Bookmark options</source>
        <translation>收藏選項</translation>
    </message>
    <message>
        <source>Failed to load folders.</source>
        <translation>載入資料夾失敗。</translation>
    </message>
    <message>
        <source>Unsent Changes</source>
        <translation>未傳送的變更</translation>
    </message>
    <message>
        <source>Drop and Log Out</source>
        <translation>捨棄並登出</translation>
    </message>
    <message>
        <source>Keep and Log Out</source>
        <translation>保留並登出</translation>
    </message>
    <message numerus="yes">
        <source>%n change(s) have not reached the service yet. Keep them on this device to send when you log in again, or drop them?</source>
        <translation>
            <numerusform>%n 項變更尚未送達服務。保留在本裝置上，下次登入時傳送，還是捨棄？</numerusform>
        </translation>
    </message>
</context>
</TS>
