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
        <source>The service&apos;s certificate isn&apos;t trusted.</source>
        <translation>服务的证书不受信任。</translation>
    </message>
    <message>
        <source>The service&apos;s certificate is signed only by itself and isn&apos;t trusted.</source>
        <translation>服务的证书仅由其自身签发，不受信任。</translation>
    </message>
    <message>
        <source>The service&apos;s certificate has expired.</source>
        <translation>服务的证书已过期。</translation>
    </message>
    <message>
        <source>The service&apos;s certificate isn&apos;t valid yet.</source>
        <translation>服务的证书尚未生效。</translation>
    </message>
    <message>
        <source>The service&apos;s certificate is for another server.</source>
        <translation>服务的证书属于另一台服务器。</translation>
    </message>
    <message>
        <source>A secure connection to the service couldn&apos;t be made.</source>
        <translation>无法与服务建立安全连接。</translation>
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
        <source>Your sign-in could not be kept: this computer has no secure storage. Install a secret service such as GNOME Keyring, then sign in again.</source>
        <translation>无法保存登录信息：这台电脑没有安全存储。请安装密钥服务（例如 GNOME 密钥环）后重新登录。</translation>
    </message>
    <message>
        <source>Your sign-in could not be kept: secure storage did not answer. Start the desktop&apos;s secret service (such as GNOME Keyring), then try again.</source>
        <translation>无法保存登录信息：安全存储没有响应。请启动桌面的密钥服务（例如 GNOME 密钥环）后重试。</translation>
    </message>
    <message>
        <source>Your sign-in could not be kept: your keyring is locked. Unlock it, then try again.</source>
        <translation>无法保存登录信息：你的密钥环已锁定。请先解锁后重试。</translation>
    </message>
    <message>
        <source>Your sign-in could not be kept: access to your keyring was refused. Allow it when asked, then try again.</source>
        <translation>无法保存登录信息：对密钥环的访问被拒绝。请在询问时允许访问后重试。</translation>
    </message>
    <message>
        <source>Your sign-in could not be kept: secure storage reported a problem. Try again; if it keeps happening, restart the desktop&apos;s secret service.</source>
        <translation>无法保存登录信息：安全存储报告了一个问题。请重试；如果问题持续，请重新启动桌面的密钥服务。</translation>
    </message>
    <message>
        <source>The operation couldn&apos;t be completed.</source>
        <translation>无法完成该操作。</translation>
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
    <message>
        <source>%1 by %2</source>
        <translation>%1，作者：%2</translation>
    </message>
    <message>
        <source>@</source>
        <translation>@</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>返回</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Comments</source>
        <translation>评论</translation>
    </message>
    <message>
        <source>Completed</source>
        <translation>已完结</translation>
    </message>
    <message>
        <source>Continue EP. %1</source>
        <translation>继续第 %1 话</translation>
    </message>
    <message>
        <source>Default Folder</source>
        <translation>默认收藏夹</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>完成</translation>
    </message>
    <message>
        <source>English</source>
        <translation>英语</translation>
    </message>
    <message>
        <source>Episodes</source>
        <translation>章节</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>HD</source>
        <translation>高清</translation>
    </message>
    <message>
        <source>Image Quality</source>
        <translation>画质</translation>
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
        <source>Languages</source>
        <translation>语言</translation>
    </message>
    <message>
        <source>Latest</source>
        <translation>最新</translation>
    </message>
    <message>
        <source>Library</source>
        <translation>书库</translation>
    </message>
    <message>
        <source>Like</source>
        <translation>喜欢</translation>
    </message>
    <message>
        <source>Morvi Comic</source>
        <translation>Morvi 漫画</translation>
    </message>
    <message>
        <source>Most Bookmarked</source>
        <translation>最多收藏</translation>
    </message>
    <message>
        <source>Most Liked</source>
        <translation>最多点赞</translation>
    </message>
    <message>
        <source>Most Read</source>
        <translation>最多阅读</translation>
    </message>
    <message>
        <source>Move to Folder</source>
        <translation>移至收藏夹</translation>
    </message>
    <message>
        <source>No comments yet</source>
        <translation>暂无评论</translation>
    </message>
    <message>
        <source>Page %1 of %2</source>
        <translation>第 %1 页，共 %2 页</translation>
    </message>
    <message>
        <source>Profile</source>
        <translation>个人资料</translation>
    </message>
    <message>
        <source>Remove Bookmark</source>
        <translation>取消收藏</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>重试</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>搜索</translation>
    </message>
    <message>
        <source>Sort</source>
        <translation>排序</translation>
    </message>
    <message>
        <source>Sponsored</source>
        <translation>赞助内容</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>标准</translation>
    </message>
    <message>
        <source>Tags</source>
        <translation>标签</translation>
    </message>
    <message>
        <source>Translation Teams</source>
        <translation>翻译组</translation>
    </message>
    <message numerus="yes">
        <source>%n page(s)</source>
        <translation>
            <numerusform>%n 页</numerusform>
        </translation>
    </message>
    <message>
        <source>At most %1 characters.</source>
        <translation>最多 %1 个字符。</translation>
    </message>
    <message>
        <source>Failed to upload avatar.</source>
        <translation>上传头像失败。</translation>
    </message>
    <message>
        <source>More for %1</source>
        <translation>%1 的更多操作</translation>
    </message>
    <message>
        <source>Check again</source>
        <translation>再次检查</translation>
    </message>
    <message>
        <source>Not confirmed yet — checking</source>
        <translation>尚未确认 — 正在核对</translation>
    </message>
    <message>
        <source>Your change was not saved.</source>
        <translation>你的更改未保存。</translation>
    </message>
    <message>
        <source>Not confirmed yet: the service did not answer. Check again.</source>
        <translation>尚未确认：服务没有回应。请再核对一次。</translation>
    </message>
    <message>
        <source>not confirmed yet</source>
        <translation>尚未确认</translation>
    </message>
    <message>
        <source>Not confirmed yet</source>
        <translation>尚未确认</translation>
    </message>
    <message>
        <source>Files can&apos;t be chosen here: the Qt module %1 is not installed.</source>
        <translation>无法在此选择文件：未安装 Qt 模块 %1。</translation>
    </message>
    <message>
        <source>The picture&apos;s host doesn&apos;t use a secure connection.</source>
        <translation>图片的主机未使用安全连接。</translation>
    </message>
    <message>
        <source>%1, %2: %3</source>
        <translation>%1，%2：%3</translation>
    </message>
    <message>
        <source>Like %1&apos;s comment, %2</source>
        <translation>喜欢%1的评论，%2</translation>
    </message>
    <message>
        <source>Hmm at %1&apos;s comment, %2</source>
        <translation>对%1的评论表示疑惑，%2</translation>
    </message>
    <message>
        <source>Reply to %1</source>
        <translation>回复%1</translation>
    </message>
</context>
</TS>
