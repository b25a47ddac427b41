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
        <source>The service&apos;s certificate isn&apos;t trusted.</source>
        <translation>服務的憑證不受信任。</translation>
    </message>
    <message>
        <source>The service&apos;s certificate is signed only by itself and isn&apos;t trusted.</source>
        <translation>服務的憑證僅由其自身簽發，不受信任。</translation>
    </message>
    <message>
        <source>The service&apos;s certificate has expired.</source>
        <translation>服務的憑證已過期。</translation>
    </message>
    <message>
        <source>The service&apos;s certificate isn&apos;t valid yet.</source>
        <translation>服務的憑證尚未生效。</translation>
    </message>
    <message>
        <source>The service&apos;s certificate is for another server.</source>
        <translation>服務的憑證屬於另一台伺服器。</translation>
    </message>
    <message>
        <source>A secure connection to the service couldn&apos;t be made.</source>
        <translation>無法與服務建立安全連線。</translation>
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
        <source>Your sign-in could not be kept: this computer has no secure storage. Install a secret service such as GNOME Keyring, then sign in again.</source>
        <translation>無法保存登入資訊：這台電腦沒有安全儲存空間。請安裝密鑰服務（例如 GNOME 鑰匙圈）後重新登入。</translation>
    </message>
    <message>
        <source>Your sign-in could not be kept: secure storage did not answer. Start the desktop&apos;s secret service (such as GNOME Keyring), then try again.</source>
        <translation>無法保存登入資訊：安全儲存空間沒有回應。請啟動桌面的密鑰服務（例如 GNOME 鑰匙圈）後再試一次。</translation>
    </message>
    <message>
        <source>Your sign-in could not be kept: your keyring is locked. Unlock it, then try again.</source>
        <translation>無法保存登入資訊：你的鑰匙圈已鎖定。請先解鎖後再試一次。</translation>
    </message>
    <message>
        <source>Your sign-in could not be kept: access to your keyring was refused. Allow it when asked, then try again.</source>
        <translation>無法保存登入資訊：對鑰匙圈的存取遭到拒絕。請在詢問時允許存取後再試一次。</translation>
    </message>
    <message>
        <source>Your sign-in could not be kept: secure storage reported a problem. Try again; if it keeps happening, restart the desktop&apos;s secret service.</source>
        <translation>無法保存登入資訊：安全儲存空間回報了一個問題。請再試一次；如果問題持續，請重新啟動桌面的密鑰服務。</translation>
    </message>
    <message>
        <source>The operation couldn&apos;t be completed.</source>
        <translation>無法完成此操作。</translation>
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
        <translation>關閉</translation>
    </message>
    <message>
        <source>Comments</source>
        <translation>評論</translation>
    </message>
    <message>
        <source>Completed</source>
        <translation>已完結</translation>
    </message>
    <message>
        <source>Continue EP. %1</source>
        <translation>繼續第 %1 話</translation>
    </message>
    <message>
        <source>Default Folder</source>
        <translation>預設收藏夾</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>完成</translation>
    </message>
    <message>
        <source>English</source>
        <translation>英文</translation>
    </message>
    <message>
        <source>Episodes</source>
        <translation>章節</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>錯誤</translation>
    </message>
    <message>
        <source>HD</source>
        <translation>高畫質</translation>
    </message>
    <message>
        <source>Image Quality</source>
        <translation>畫質</translation>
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
        <source>Languages</source>
        <translation>語言</translation>
    </message>
    <message>
        <source>Latest</source>
        <translation>最新</translation>
    </message>
    <message>
        <source>Library</source>
        <translation>書庫</translation>
    </message>
    <message>
        <source>Like</source>
        <translation>喜歡</translation>
    </message>
    <message>
        <source>Morvi Comic</source>
        <translation>Morvi 漫畫</translation>
    </message>
    <message>
        <source>Most Bookmarked</source>
        <translation>最多收藏</translation>
    </message>
    <message>
        <source>Most Liked</source>
        <translation>最多按讚</translation>
    </message>
    <message>
        <source>Most Read</source>
        <translation>最多閱讀</translation>
    </message>
    <message>
        <source>Move to Folder</source>
        <translation>移至收藏夾</translation>
    </message>
    <message>
        <source>No comments yet</source>
        <translation>暫無評論</translation>
    </message>
    <message>
        <source>Page %1 of %2</source>
        <translation>第 %1 頁，共 %2 頁</translation>
    </message>
    <message>
        <source>Profile</source>
        <translation>個人資料</translation>
    </message>
    <message>
        <source>Remove Bookmark</source>
        <translation>取消收藏</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>重試</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>儲存</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>搜尋</translation>
    </message>
    <message>
        <source>Sort</source>
        <translation>排序</translation>
    </message>
    <message>
        <source>Sponsored</source>
        <translation>贊助內容</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>標準</translation>
    </message>
    <message>
        <source>Tags</source>
        <translation>標籤</translation>
    </message>
    <message>
        <source>Translation Teams</source>
        <translation>翻譯組</translation>
    </message>
    <message numerus="yes">
        <source>%n page(s)</source>
        <translation>
            <numerusform>%n 頁</numerusform>
        </translation>
    </message>
    <message>
        <source>At most %1 characters.</source>
        <translation>最多 %1 個字元。</translation>
    </message>
    <message>
        <source>Failed to upload avatar.</source>
        <translation>上傳頭像失敗。</translation>
    </message>
    <message>
        <source>More for %1</source>
        <translation>%1 的更多操作</translation>
    </message>
    <message>
        <source>Check again</source>
        <translation>再次檢查</translation>
    </message>
    <message>
        <source>Not confirmed yet — checking</source>
        <translation>尚未確認 — 正在核對</translation>
    </message>
    <message>
        <source>Your change was not saved.</source>
        <translation>你的變更未儲存。</translation>
    </message>
    <message>
        <source>Not confirmed yet: the service did not answer. Check again.</source>
        <translation>尚未確認：服務沒有回應。請再核對一次。</translation>
    </message>
    <message>
        <source>not confirmed yet</source>
        <translation>尚未確認</translation>
    </message>
    <message>
        <source>Not confirmed yet</source>
        <translation>尚未確認</translation>
    </message>
    <message>
        <source>Files can&apos;t be chosen here: the Qt module %1 is not installed.</source>
        <translation>無法在此選擇檔案：未安裝 Qt 模組 %1。</translation>
    </message>
    <message>
        <source>The picture&apos;s host doesn&apos;t use a secure connection.</source>
        <translation>圖片的主機未使用安全連線。</translation>
    </message>
    <message>
        <source>%1, %2: %3</source>
        <translation>%1，%2：%3</translation>
    </message>
    <message>
        <source>Like %1&apos;s comment, %2</source>
        <translation>喜歡%1的評論，%2</translation>
    </message>
    <message>
        <source>Hmm at %1&apos;s comment, %2</source>
        <translation>對%1的評論表示疑惑，%2</translation>
    </message>
    <message>
        <source>Reply to %1</source>
        <translation>回覆%1</translation>
    </message>
</context>
</TS>
