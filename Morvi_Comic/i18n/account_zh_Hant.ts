<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW" sourcelanguage="en">
<context>
    <name>Morvi</name>
    <message>
        <source>Username and password are required.</source>
        <translation>請輸入使用者名稱和密碼。</translation>
    </message>
    <message>
        <source>Username must be at least 3 characters.</source>
        <translation>使用者名稱至少需要 3 個字元。</translation>
    </message>
    <message>
        <source>Username must be at most 30 characters.</source>
        <translation>使用者名稱最多 30 個字元。</translation>
    </message>
    <message>
        <source>Username must start with a letter and contain only letters, numbers, underscores, dashes, or dots.</source>
        <translation>使用者名稱必須以字母開頭，且只能包含字母、數字、底線、連字號或句點。</translation>
    </message>
    <message>
        <source>Display name must be at least 2 characters.</source>
        <translation>顯示名稱至少需要 2 個字元。</translation>
    </message>
    <message>
        <source>Display name must be at most 20 characters.</source>
        <translation>顯示名稱最多 20 個字元。</translation>
    </message>
    <message>
        <source>Password must be at least 8 characters.</source>
        <translation>密碼至少需要 8 個字元。</translation>
    </message>
    <message>
        <source>Passwords do not match.</source>
        <translation>兩次輸入的密碼不一致。</translation>
    </message>
    <message>
        <source>Please fix the errors above.</source>
        <translation>請先修正上方的錯誤。</translation>
    </message>
    <message>
        <source>Username is already taken.</source>
        <translation>此使用者名稱已被使用。</translation>
    </message>
    <message>
        <source>Username and recovery code are required.</source>
        <translation>請輸入使用者名稱和復原碼。</translation>
    </message>
    <message>
        <source>Invalid recovery code or username.</source>
        <translation>復原碼或使用者名稱無效。</translation>
    </message>
    <message>
        <source>User not found.</source>
        <translation>找不到此使用者。</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>使用者名稱</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>密碼</translation>
    </message>
    <message>
        <source>Log In</source>
        <translation>登入</translation>
    </message>
    <message>
        <source>Forgot Password?</source>
        <translation>忘記密碼？</translation>
    </message>
    <message>
        <source>Don&apos;t have an account?</source>
        <translation>還沒有帳號？</translation>
    </message>
    <message>
        <source>Register</source>
        <translation>註冊</translation>
    </message>
    <message>
        <source>Username Notice Title</source>
        <translation>關於使用者名稱</translation>
    </message>
    <message>
        <source>Username Notice Body</source>
        <translation>使用者名稱用於登入和重設密碼。它必須以字母開頭，長度為 3 到 30 個字元，只能包含字母、數字、底線、連字號或句點。請記住它：復原帳號時需要用到。</translation>
    </message>
    <message>
        <source>Create Account</source>
        <translation>建立帳號</translation>
    </message>
    <message>
        <source>Join Morvi Comic to start reading</source>
        <translation>加入 Morvi 漫畫，開始閱讀</translation>
    </message>
    <message>
        <source>Display Name</source>
        <translation>顯示名稱</translation>
    </message>
    <message>
        <source>Confirm Password</source>
        <translation>確認密碼</translation>
    </message>
    <message>
        <source>Recovery Codes</source>
        <translation>復原碼</translation>
    </message>
    <message>
        <source>Save these recovery codes securely. You&apos;ll need them to recover your account.</source>
        <translation>請妥善保存這些復原碼。復原帳號時需要用到它們。</translation>
    </message>
    <message>
        <source>%1.</source>
        <translation>%1.</translation>
    </message>
    <message>
        <source>Copy All Codes</source>
        <translation>複製全部復原碼</translation>
    </message>
    <message>
        <source>Your account is ready. You&apos;re already logged in.</source>
        <translation>你的帳號已就緒，並且已經登入。</translation>
    </message>
    <message>
        <source>Your account is ready. Log in with your username and password.</source>
        <translation>你的帳號已就緒。請使用使用者名稱和密碼登入。</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>繼續</translation>
    </message>
    <message>
        <source>Back to Login</source>
        <translation>返回登入</translation>
    </message>
    <message>
        <source>Reset Password</source>
        <translation>重設密碼</translation>
    </message>
    <message>
        <source>New Password</source>
        <translation>新密碼</translation>
    </message>
    <message>
        <source>Enter your username and one of your recovery codes.</source>
        <translation>請輸入你的使用者名稱和一組復原碼。</translation>
    </message>
    <message>
        <source>Choose a new password for your account.</source>
        <translation>為你的帳號設定新密碼。</translation>
    </message>
    <message>
        <source>Recovery Code</source>
        <translation>復原碼</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>下一步</translation>
    </message>
    <message>
        <source>Password Reset Successfully</source>
        <translation>密碼已重設</translation>
    </message>
    <message>
        <source>You can now log in with your new password.</source>
        <translation>現在可以使用新密碼登入了。</translation>
    </message>
    <message>
        <source>Signed out</source>
        <translation>已登出</translation>
    </message>
</context>
</TS>
