<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_Hans" sourcelanguage="en">
<context>
    <name>Morvi</name>
    <message>
        <source>Bio cannot be empty.</source>
        <translation>简介不能为空。</translation>
    </message>
    <message>
        <source>Failed to update bio.</source>
        <translation>更新简介失败。</translation>
    </message>
    <message>
        <source>v%1 (%2)</source>
        <translation>v%1（%2）</translation>
    </message>
    <message>
        <source>Avatar</source>
        <translation>头像</translation>
    </message>
    <message>
        <source>Change Avatar</source>
        <translation>更换头像</translation>
    </message>
    <message>
        <source>Bio</source>
        <translation>简介</translation>
    </message>
    <message>
        <source>%1/1000</source>
        <translation>%1/1000</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>编辑</translation>
    </message>
    <message>
        <source>Appearance</source>
        <translation>外观</translation>
    </message>
    <message>
        <source>Theme</source>
        <translation>主题</translation>
    </message>
    <message>
        <source>System</source>
        <translation>跟随系统</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>浅色</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>深色</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>语言</translation>
    </message>
    <message>
        <source>Reading</source>
        <translation>阅读</translation>
    </message>
    <message>
        <source>Log Out</source>
        <translation>退出登录</translation>
    </message>
    <message>
        <source>Are you sure you want to log out?</source>
        <translation>确定要退出登录吗？</translation>
    </message>
    <message>
        <source>Choose Avatar</source>
        <translation>选择头像</translation>
    </message>
    <message>
        <source>Pictures (*.png *.jpg *.jpeg *.webp *.gif *.bmp)</source>
        <translation>图片 (*.png *.jpg *.jpeg *.webp *.gif *.bmp)</translation>
    </message>
    <message>
        <source>Move and Scale</source>
        <translation>移动和缩放</translation>
    </message>
    <message>
        <source>Avatar crop area</source>
        <translation>头像裁剪区域</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>缩放</translation>
    </message>
    <message>
        <source>Failed to load bookmarks.</source>
        <translation>加载收藏失败。</translation>
    </message>
    <message>
        <source>Choose</source>
        <translation>选取</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>好</translation>
    </message>
    <message>
        <source>Reading History</source>
        <translation>阅读历史</translation>
    </message>
    <message>
        <source>Delete All</source>
        <translation>全部删除</translation>
    </message>
    <message>
        <source>Comic Detail</source>
        <translation>漫画详情</translation>
    </message>
    <message>
        <source>Delete History</source>
        <translation>删除记录</translation>
    </message>
    <message>
        <source>More</source>
        <translation>更多</translation>
    </message>
    <message>
        <source>Failed to load reading history.</source>
        <translation>加载阅读历史失败。</translation>
    </message>
    <message>
        <source>No Reading History</source>
        <translation>暂无阅读历史</translation>
    </message>
    <message>
        <source>Start reading a comic and it will appear here.</source>
        <translation>开始阅读漫画后，它会显示在这里。</translation>
    </message>
    <message>
        <source>Delete all reading history?</source>
        <translation>删除全部阅读历史？</translation>
    </message>
    <message>
        <source>%1 reading history entries will be removed.</source>
        <translation>将删除 %1 条阅读历史。</translation>
    </message>
    <message>
        <source>Unable to Delete History</source>
        <translation>无法删除记录</translation>
    </message>
    <message>
        <source>Failed to delete reading history.</source>
        <translation>删除阅读历史失败。</translation>
    </message>
    <message>
        <source>Unable to Delete All History</source>
        <translation>无法删除全部记录</translation>
    </message>
    <message>
        <source>Failed to delete all reading history.</source>
        <translation>删除全部阅读历史失败。</translation>
    </message>
    <message>
        <source>New Folder</source>
        <translation>新建收藏夹</translation>
    </message>
    <message>
        <source>All Bookmarks</source>
        <translation>全部收藏</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>重命名</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Folder name</source>
        <translation>收藏夹名称</translation>
    </message>
    <message>
        <source>Create</source>
        <translation>创建</translation>
    </message>
    <message>
        <source>Delete folder?</source>
        <translation>删除收藏夹？</translation>
    </message>
    <message>
        <source>Bookmarks will be moved to the default folder.</source>
        <translation>收藏将移至默认收藏夹。</translation>
    </message>
    <message>
        <source>Folder options</source>
        <translation>收藏夹选项</translation>
    </message>
    <message>
        <source>No comics in this folder</source>
        <translation>此收藏夹中没有漫画</translation>
    </message>
    <message>
        <source>No bookmarks yet</source>
        <translation>还没有收藏</translation>
    </message>
    <message>
        <source>Start browsing</source>
        <translation>去逛逛吧</translation>
    </message>
    <message>
        <source>Bookmark options</source>
        <translation>收藏选项</translation>
    </message>
    <message>
        <source>Failed to load folders.</source>
        <translation>加载文件夹失败。</translation>
    </message>
    <message>
        <source>Unsent Changes</source>
        <translation>未发送的更改</translation>
    </message>
    <message>
        <source>Drop and Log Out</source>
        <translation>丢弃并登出</translation>
    </message>
    <message>
        <source>Keep and Log Out</source>
        <translation>保留并登出</translation>
    </message>
    <message numerus="yes">
        <source>%n change(s) have not reached the service yet. Keep them on this device to send when you log in again, or drop them?</source>
        <translation>
            <numerusform>%n 项更改尚未送达服务。保留在本设备上，下次登录时发送，还是丢弃？</numerusform>
        </translation>
    </message>
</context>
</TS>
