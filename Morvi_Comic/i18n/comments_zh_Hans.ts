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
        <source>Reply</source>
        <translation>回复</translation>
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
        <source>No answer came. Checking whether your comment was posted…</source>
        <translation>没有收到回应，正在确认你的评论是否已发布…</translation>
    </message>
    <message>
        <source>Whether your comment was posted is not known yet: the service did not answer. Check again.</source>
        <translation>服务没有回应，暂时无法确定你的评论是否已发布。请再次检查。</translation>
    </message>
</context>
</TS>
