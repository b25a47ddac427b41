<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>Morvi</name>
    <message>
        <source>Invalid username or password.</source>
        <translation>用户名或密码无效。</translation>
    </message>
    <message>
        <source>Network error. Please check your connection.</source>
        <translation>网络错误，请检查网络连接。</translation>
    </message>
    <message>
        <source>Too many attempts. Please try again later.</source>
        <translation>尝试次数过多，请稍后再试。</translation>
    </message>
    <message>
        <source>Something went wrong. Please try again.</source>
        <translation>出了点问题，请重试。</translation>
    </message>
    <message>
        <source>An unexpected error occurred.</source>
        <translation>发生意外错误。</translation>
    </message>
    <message>
        <source>Your sign-in could not be kept in secure storage (error %1).</source>
        <translation>无法将登录信息保存到安全存储（错误 %1）。</translation>
    </message>
    <message>
        <source>The operation couldn&apos;t be completed.</source>
        <translation>无法完成该操作。</translation>
    </message>
    <message>
        <source>English</source>
        <translation>英语</translation>
    </message>
    <message>
        <source>Japanese</source>
        <translation>日语</translation>
    </message>
    <message>
        <source>Korean</source>
        <translation>韩语</translation>
    </message>
    <message>
        <source>Traditional Chinese</source>
        <translation>繁体中文</translation>
    </message>
    <message>
        <source>Simplified Chinese</source>
        <translation>简体中文</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>其他</translation>
    </message>
    <message>
        <source>Categories and tags</source>
        <translation>分类和标签</translation>
    </message>
    <message>
        <source>Refreshing</source>
        <translation>正在刷新</translation>
    </message>
    <message>
        <source>Pull to refresh</source>
        <translation>下拉刷新</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>刷新</translation>
    </message>
    <message>
        <source>Your session has ended. Please sign in again.</source>
        <translation>会话已结束，请重新登录。</translation>
    </message>
    <message>
        <source>This is no longer available.</source>
        <translation>此内容已不可用。</translation>
    </message>
    <message>
        <source>This change was not accepted.</source>
        <translation>此更改未被接受。</translation>
    </message>
    <message>
        <source>A folder with this name already exists.</source>
        <translation>已存在同名收藏夹。</translation>
    </message>
    <message>
        <source>Failed to load comments.</source>
        <translation>加载评论失败。</translation>
    </message>
    <message>
        <source>Dismiss</source>
        <translation>关闭</translation>
    </message>
</context>
</TS>
