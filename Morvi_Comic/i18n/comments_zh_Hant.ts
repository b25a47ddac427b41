<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW" sourcelanguage="en">
<context>
    <name>Morvi</name>
    <message>
        <source>View all %1 replies</source>
        <translation>查看全部 %1 則回覆</translation>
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
        <translation>回覆 @%1</translation>
    </message>
    <message>
        <source>Write a comment...</source>
        <translation>寫留言…</translation>
    </message>
    <message>
        <source>Write a reply...</source>
        <translation>寫回覆…</translation>
    </message>
    <message>
        <source>Hmm</source>
        <translation>疑惑</translation>
    </message>
    <message>
        <source>Cancel reply</source>
        <translation>取消回覆</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>傳送</translation>
    </message>
    <message>
        <source>Sending</source>
        <translation>正在傳送</translation>
    </message>
    <message>
        <source>Send again?</source>
        <translation>要再次傳送嗎？</translation>
    </message>
    <message>
        <source>Your comment may already be posted: the service has not confirmed it yet.</source>
        <translation>你的留言可能已經發佈：服務尚未確認。</translation>
    </message>
    <message>
        <source>Keep Waiting</source>
        <translation>繼續等待</translation>
    </message>
    <message>
        <source>Send Again</source>
        <translation>再次傳送</translation>
    </message>
</context>
</TS>
