<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>Morvi</name>
    <message>
        <source>Username and password are required.</source>
        <translation>Username and password are required.</translation>
    </message>
    <message>
        <source>Username must be at least 3 characters.</source>
        <translation>Username must be at least 3 characters.</translation>
    </message>
    <message>
        <source>Username must be at most 30 characters.</source>
        <translation>Username must be at most 30 characters.</translation>
    </message>
    <message>
        <source>Username must start with a letter and contain only letters, numbers, underscores, dashes, or dots.</source>
        <translation>Username must start with a letter and contain only letters, numbers, underscores, dashes, or dots.</translation>
    </message>
    <message>
        <source>Display name must be at least 2 characters.</source>
        <translation>Display name must be at least 2 characters.</translation>
    </message>
    <message>
        <source>Display name must be at most 20 characters.</source>
        <translation>Display name must be at most 20 characters.</translation>
    </message>
    <message>
        <source>Password must be at least 8 characters.</source>
        <translation>Password must be at least 8 characters.</translation>
    </message>
    <message>
        <source>Passwords do not match.</source>
        <translation>Passwords do not match.</translation>
    </message>
    <message>
        <source>Please fix the errors above.</source>
        <translation>Please fix the errors above.</translation>
    </message>
    <message>
        <source>Username is already taken.</source>
        <translation>Username is already taken.</translation>
    </message>
    <message>
        <source>Username and recovery code are required.</source>
        <translation>Username and recovery code are required.</translation>
    </message>
    <message>
        <source>Invalid recovery code or username.</source>
        <translation>Invalid recovery code or username.</translation>
    </message>
    <message>
        <source>User not found.</source>
        <translation>User not found.</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>Username</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Log In</source>
        <translation>Log In</translation>
    </message>
    <message>
        <source>Forgot Password?</source>
        <translation>Forgot Password?</translation>
    </message>
    <message>
        <source>Don&apos;t have an account?</source>
        <translation>Don&apos;t have an account?</translation>
    </message>
    <message>
        <source>Register</source>
        <translation>Register</translation>
    </message>
    <message>
        <source>Username Notice Title</source>
        <translation>About your username</translation>
    </message>
    <message>
        <source>Username Notice Body</source>
        <translation>You sign in and reset your password with your username. It starts with a letter, has 3 to 30 characters, and may contain only letters, numbers, underscores, dashes and dots. Keep it somewhere safe: you need it to recover your account.</translation>
    </message>
    <message>
        <source>Create Account</source>
        <translation>Create Account</translation>
    </message>
    <message>
        <source>Join Morvi Comic to start reading</source>
        <translation>Join Morvi Comic to start reading</translation>
    </message>
    <message>
        <source>Display Name</source>
        <translation>Display Name</translation>
    </message>
    <message>
        <source>Confirm Password</source>
        <translation>Confirm Password</translation>
    </message>
    <message>
        <source>Recovery Codes</source>
        <translation>Recovery Codes</translation>
    </message>
    <message>
        <source>Save these recovery codes securely. You&apos;ll need them to recover your account.</source>
        <translation>Save these recovery codes securely. You&apos;ll need them to recover your account.</translation>
    </message>
    <message>
        <source>%1.</source>
        <translation>%1.</translation>
    </message>
    <message>
        <source>Copy All Codes</source>
        <translation>Copy All Codes</translation>
    </message>
    <message>
        <source>Your account is ready. You&apos;re already logged in.</source>
        <translation>Your account is ready. You&apos;re already logged in.</translation>
    </message>
    <message>
        <source>Your account is ready. Log in with your username and password.</source>
        <translation>Your account is ready. Log in with your username and password.</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>Back to Login</source>
        <translation>Back to Login</translation>
    </message>
    <message>
        <source>Reset Password</source>
        <translation>Reset Password</translation>
    </message>
    <message>
        <source>New Password</source>
        <translation>New Password</translation>
    </message>
    <message>
        <source>Enter your username and one of your recovery codes.</source>
        <translation>Enter your username and one of your recovery codes.</translation>
    </message>
    <message>
        <source>Choose a new password for your account.</source>
        <translation>Choose a new password for your account.</translation>
    </message>
    <message>
        <source>Recovery Code</source>
        <translation>Recovery Code</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>Password Reset Successfully</source>
        <translation>Password Reset Successfully</translation>
    </message>
    <message>
        <source>You can now log in with your new password.</source>
        <translation>You can now log in with your new password.</translation>
    </message>
    <message>
        <source>Signed out</source>
        <translation>Signed out</translation>
    </message>
</context>
</TS>
