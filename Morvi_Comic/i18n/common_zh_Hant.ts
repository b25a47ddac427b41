<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW" sourcelanguage="en">
<context>
    <name>Morvi</name>
    <message>
        <source>Invalid username or password.</source>
        <translation>使用者名稱或密碼無效。</translation>
    </message>
    <message>
        <source>Network error. Please check your connection.</source>
        <translation>網路錯誤，請檢查網路連線。</translation>
    </message>
    <message>
        <source>Too many attempts. Please try again later.</source>
        <translation>嘗試次數過多，請稍後再試。</translation>
    </message>
    <message>
        <source>Something went wrong. Please try again.</source>
        <translation>發生錯誤，請再試一次。</translation>
    </message>
    <message>
        <source>An unexpected error occurred.</source>
        <translation>發生未預期的錯誤。</translation>
    </message>
    <message>
        <source>Your sign-in could not be kept in secure storage (error %1).</source>
        <translation>無法將登入資訊儲存到安全儲存空間（錯誤 %1）。</translation>
    </message>
    <message>
        <source>The operation couldn&apos;t be completed.</source>
        <translation>無法完成此操作。</translation>
    </message>
    <message>
        <source>English</source>
        <translation>英文</translation>
    </message>
    <message>
        <source>Japanese</source>
        <translation>日文</translation>
    </message>
    <message>
        <source>Korean</source>
        <translation>韓文</translation>
    </message>
    <message>
        <source>Traditional Chinese</source>
        <translation>繁體中文</translation>
    </message>
    <message>
        <source>Simplified Chinese</source>
        <translation>簡體中文</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>其他</translation>
    </message>
    <message>
        <source>Categories and tags</source>
        <translation>分類和標籤</translation>
    </message>
    <message>
        <source>Refreshing</source>
        <translation>正在重新整理</translation>
    </message>
    <message>
        <source>Pull to refresh</source>
        <translation>下拉以重新整理</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>重新整理</translation>
    </message>
    <message>
        <source>Your session has ended. Please sign in again.</source>
        <translation>工作階段已結束，請重新登入。</translation>
    </message>
    <message>
        <source>This is no longer available.</source>
        <translation>此內容已無法使用。</translation>
    </message>
    <message>
        <source>This change was not accepted.</source>
        <translation>此變更未被接受。</translation>
    </message>
    <message>
        <source>A folder with this name already exists.</source>
        <translation>已有同名收藏夾。</translation>
    </message>
    <message>
        <source>Failed to load comments.</source>
        <translation>載入評論失敗。</translation>
    </message>
    <message>
        <source>Dismiss</source>
        <translation>關閉</translation>
    </message>
</context>
</TS>
