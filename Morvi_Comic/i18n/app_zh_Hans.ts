<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_Hans" sourcelanguage="en">
<context>
    <name>Morvi</name>
    <message>
        <source>AD</source>
        <translation>广告</translation>
    </message>
    <message>
        <source>#%1</source>
        <translation>第 %1 名</translation>
    </message>
    <message>
        <source>Loading</source>
        <translation>加载中</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>正在加载…</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>首页</translation>
    </message>
    <message>
        <source>Rankings</source>
        <translation>排行榜</translation>
    </message>
    <message>
        <source>Secure storage is unavailable</source>
        <translation>安全存储不可用</translation>
    </message>
    <message>
        <source>Signing in needs the desktop's secret service (for example GNOME Keyring). Start it and try again.</source>
        <translation>登录需要桌面的密钥服务（例如 GNOME 密钥环）。请启动该服务后重试。</translation>
    </message>
    <message>
        <source>Try Again</source>
        <translation>重试</translation>
    </message>
    <message>
        <source>Update Available</source>
        <translation>有新版本可用</translation>
    </message>
    <message>
        <source>A new version of Morvi Comic is available. Update to get the latest features and fixes.</source>
        <translation>Morvi 漫画有新版本了。更新即可获得最新功能和修复。</translation>
    </message>
    <message>
        <source>Update Required</source>
        <translation>需要更新</translation>
    </message>
    <message>
        <source>This version of Morvi Comic is no longer supported. Please update to keep reading.</source>
        <translation>此版本的 Morvi 漫画已不再受支持。请更新后继续阅读。</translation>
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
        <translation>稍后</translation>
    </message>
    <message>
        <source>Morvi Comic needs a service to connect to</source>
        <translation>Morvi 漫画需要连接到服务</translation>
    </message>
    <message>
        <source>Put the service's settings in this file, as a JSON object:</source>
        <translation>请将服务的设置以 JSON 对象的形式写入此文件：</translation>
    </message>
    <message>
        <source>Or set them in the environment before starting the app:</source>
        <translation>或在启动应用前通过以下环境变量设置：</translation>
    </message>
    <message>
        <source>Your service's provider gives you these values. Then start Morvi Comic again.</source>
        <translation>这些值由你的服务提供方提供。设置完成后请重新启动 Morvi 漫画。</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>Can&apos;t reach the service</source>
        <translation>无法连接到服务</translation>
    </message>
    <message>
        <source>Checking your session...</source>
        <translation>正在确认你的登录状态…</translation>
    </message>
    <message>
        <source>You&apos;re still signed in. Morvi Comic keeps trying and opens as soon as the service answers.</source>
        <translation>你仍处于登录状态。Morvi Comic 会继续尝试，服务一有回应就会打开。</translation>
    </message>
    <message>
        <source>Sign in with another account</source>
        <translation>使用其他账号登录</translation>
    </message>
</context>
</TS>
