<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_Hant" sourcelanguage="en">
<context>
    <name>Morvi</name>
    <message>
        <source>AD</source>
        <translation>廣告</translation>
    </message>
    <message>
        <source>#%1</source>
        <translation>第 %1 名</translation>
    </message>
    <message>
        <source>Loading</source>
        <translation>載入中</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>正在載入…</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>首頁</translation>
    </message>
    <message>
        <source>Rankings</source>
        <translation>排行榜</translation>
    </message>
    <message>
        <source>Secure storage is unavailable</source>
        <translation>無法使用安全儲存空間</translation>
    </message>
    <message>
        <source>Signing in needs the desktop's secret service (for example GNOME Keyring). Start it and try again.</source>
        <translation>登入需要桌面的密鑰服務（例如 GNOME 鑰匙圈）。請啟動該服務後再試一次。</translation>
    </message>
    <message>
        <source>Try Again</source>
        <translation>再試一次</translation>
    </message>
    <message>
        <source>Update Available</source>
        <translation>有新版本可用</translation>
    </message>
    <message>
        <source>A new version of Morvi Comic is available. Update to get the latest features and fixes.</source>
        <translation>Morvi 漫畫有新版本了。更新即可取得最新功能與修正。</translation>
    </message>
    <message>
        <source>Update Required</source>
        <translation>需要更新</translation>
    </message>
    <message>
        <source>This version of Morvi Comic is no longer supported. Please update to keep reading.</source>
        <translation>此版本的 Morvi 漫畫已不再受支援。請更新後繼續閱讀。</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>版本 %1</translation>
    </message>
    <message>
        <source>What's New</source>
        <translation>新功能</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>更新</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>稍後</translation>
    </message>
    <message>
        <source>Morvi Comic needs a service to connect to</source>
        <translation>Morvi 漫畫需要連線到服務</translation>
    </message>
    <message>
        <source>Put the service's settings in this file, as a JSON object:</source>
        <translation>請將服務的設定以 JSON 物件的形式寫入此檔案：</translation>
    </message>
    <message>
        <source>Or set them in the environment before starting the app:</source>
        <translation>或在啟動 App 前透過以下環境變數設定：</translation>
    </message>
    <message>
        <source>Your service's provider gives you these values. Then start Morvi Comic again.</source>
        <translation>這些值由你的服務提供者提供。設定完成後請重新啟動 Morvi 漫畫。</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>結束</translation>
    </message>
    <message>
        <source>Can&apos;t reach the service</source>
        <translation>無法連線到服務</translation>
    </message>
    <message>
        <source>Checking your session...</source>
        <translation>正在確認你的登入狀態…</translation>
    </message>
    <message>
        <source>You&apos;re still signed in. Morvi Comic keeps trying and opens as soon as the service answers.</source>
        <translation>你仍處於登入狀態。Morvi Comic 會繼續嘗試，服務一有回應就會開啟。</translation>
    </message>
    <message>
        <source>Sign in with another account</source>
        <translation>使用其他帳號登入</translation>
    </message>
</context>
</TS>
