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
        <source>Reply</source>
        <translation>回覆</translation>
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
        <source>No answer came. Checking whether your comment was posted…</source>
        <translation>沒有收到回應，正在確認你的留言是否已發佈…</translation>
    </message>
    <message>
        <source>Whether your comment was posted is not known yet: the service did not answer. Check again.</source>
        <translation>服務沒有回應，暫時無法確定你的留言是否已發佈。請再次檢查。</translation>
    </message>
</context>
</TS>
