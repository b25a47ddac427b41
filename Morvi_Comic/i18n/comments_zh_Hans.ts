<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>Morvi</name>
    <message>
        <source>View all %1 replies</source>
        <translation>查看全部 %1 条回复</translation>
    </message>
    <message>
        <source>@%1</source>
        <translation>@%1</translation>
    </message>
    <message>
        <source>You</source>
        <translation>你</translation>
    </message>
    <message>
        <source>Replying to @%1</source>
        <translation>回复 @%1</translation>
    </message>
    <message>
        <source>Write a comment...</source>
        <translation>写评论…</translation>
    </message>
    <message>
        <source>Write a reply...</source>
        <translation>写回复…</translation>
    </message>
    <message>
        <source>Hmm</source>
        <translation>疑惑</translation>
    </message>
    <message>
        <source>Cancel reply</source>
        <translation>取消回复</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>发送</translation>
    </message>
    <message>
        <source>Sending</source>
        <translation>正在发送</translation>
    </message>
    <message>
        <source>Send again?</source>
        <translation>要再次发送吗？</translation>
    </message>
    <message>
        <source>Your comment may already be posted: the service has not confirmed it yet.</source>
        <translation>你的评论可能已经发布：服务尚未确认。</translation>
    </message>
    <message>
        <source>Keep Waiting</source>
        <translation>继续等待</translation>
    </message>
    <message>
        <source>Send Again</source>
        <translation>再次发送</translation>
    </message>
</context>
</TS>
