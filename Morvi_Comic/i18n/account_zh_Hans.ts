<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>Morvi</name>
    <message>
        <source>Username and password are required.</source>
        <translation>请输入用户名和密码。</translation>
    </message>
    <message>
        <source>Username must be at least 3 characters.</source>
        <translation>用户名至少需要 3 个字符。</translation>
    </message>
    <message>
        <source>Username must be at most 30 characters.</source>
        <translation>用户名最多 30 个字符。</translation>
    </message>
    <message>
        <source>Username must start with a letter and contain only letters, numbers, underscores, dashes, or dots.</source>
        <translation>用户名必须以字母开头，且只能包含字母、数字、下划线、短横线或点。</translation>
    </message>
    <message>
        <source>Display name must be at least 2 characters.</source>
        <translation>显示名称至少需要 2 个字符。</translation>
    </message>
    <message>
        <source>Display name must be at most 20 characters.</source>
        <translation>显示名称最多 20 个字符。</translation>
    </message>
    <message>
        <source>Password must be at least 8 characters.</source>
        <translation>密码至少需要 8 个字符。</translation>
    </message>
    <message>
        <source>Passwords do not match.</source>
        <translation>两次输入的密码不一致。</translation>
    </message>
    <message>
        <source>Please fix the errors above.</source>
        <translation>请先修正上面的错误。</translation>
    </message>
    <message>
        <source>Username is already taken.</source>
        <translation>该用户名已被使用。</translation>
    </message>
    <message>
        <source>Username and recovery code are required.</source>
        <translation>请输入用户名和恢复码。</translation>
    </message>
    <message>
        <source>Invalid recovery code or username.</source>
        <translation>恢复码或用户名无效。</translation>
    </message>
    <message>
        <source>User not found.</source>
        <translation>找不到该用户。</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>用户名</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>密码</translation>
    </message>
    <message>
        <source>Log In</source>
        <translation>登录</translation>
    </message>
    <message>
        <source>Forgot Password?</source>
        <translation>忘记密码？</translation>
    </message>
    <message>
        <source>Don&apos;t have an account?</source>
        <translation>还没有账号？</translation>
    </message>
    <message>
        <source>Register</source>
        <translation>注册</translation>
    </message>
    <message>
        <source>Username Notice Title</source>
        <translation>关于用户名</translation>
    </message>
    <message>
        <source>Username Notice Body</source>
        <translation>用户名用于登录和重设密码。它必须以字母开头，长度为 3 到 30 个字符，只能包含字母、数字、下划线、短横线或点。请记住它：找回账号时需要用到。</translation>
    </message>
    <message>
        <source>Create Account</source>
        <translation>创建账号</translation>
    </message>
    <message>
        <source>Join Morvi Comic to start reading</source>
        <translation>加入 Morvi 漫画，开始阅读</translation>
    </message>
    <message>
        <source>Display Name</source>
        <translation>显示名称</translation>
    </message>
    <message>
        <source>Confirm Password</source>
        <translation>确认密码</translation>
    </message>
    <message>
        <source>Recovery Codes</source>
        <translation>恢复码</translation>
    </message>
    <message>
        <source>Save these recovery codes securely. You&apos;ll need them to recover your account.</source>
        <translation>请妥善保存这些恢复码。找回账号时需要用到它们。</translation>
    </message>
    <message>
        <source>%1.</source>
        <translation>%1.</translation>
    </message>
    <message>
        <source>Copy All Codes</source>
        <translation>复制全部恢复码</translation>
    </message>
    <message>
        <source>Your account is ready. You&apos;re already logged in.</source>
        <translation>你的账号已就绪，并且已经登录。</translation>
    </message>
    <message>
        <source>Your account is ready. Log in with your username and password.</source>
        <translation>你的账号已就绪。请使用用户名和密码登录。</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>继续</translation>
    </message>
    <message>
        <source>Back to Login</source>
        <translation>返回登录</translation>
    </message>
    <message>
        <source>Reset Password</source>
        <translation>重设密码</translation>
    </message>
    <message>
        <source>New Password</source>
        <translation>新密码</translation>
    </message>
    <message>
        <source>Enter your username and one of your recovery codes.</source>
        <translation>请输入你的用户名和一个恢复码。</translation>
    </message>
    <message>
        <source>Choose a new password for your account.</source>
        <translation>为你的账号设置新密码。</translation>
    </message>
    <message>
        <source>Recovery Code</source>
        <translation>恢复码</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>下一步</translation>
    </message>
    <message>
        <source>Password Reset Successfully</source>
        <translation>密码已重设</translation>
    </message>
    <message>
        <source>You can now log in with your new password.</source>
        <translation>现在可以使用新密码登录了。</translation>
    </message>
    <message>
        <source>Signed out</source>
        <translation>已退出登录</translation>
    </message>
</context>
</TS>
