<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>Morvi</name>
    <message>
        <source>Invalid username or password.</source>
        <translation>Invalid username or password.</translation>
    </message>
    <message>
        <source>Network error. Please check your connection.</source>
        <translation>Network error. Please check your connection.</translation>
    </message>
    <message>
        <source>Too many attempts. Please try again later.</source>
        <translation>Too many attempts. Please try again later.</translation>
    </message>
    <message>
        <source>Something went wrong. Please try again.</source>
        <translation>Something went wrong. Please try again.</translation>
    </message>
    <message>
        <source>An unexpected error occurred.</source>
        <translation>An unexpected error occurred.</translation>
    </message>
    <message>
        <source>Your sign-in could not be kept in secure storage (error %1).</source>
        <translation>Your sign-in could not be kept in secure storage (error %1).</translation>
    </message>
    <message>
        <source>The operation couldn&apos;t be completed.</source>
        <translation>The operation couldn&apos;t be completed.</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>Japanese</source>
        <translation>Japanese</translation>
    </message>
    <message>
        <source>Korean</source>
        <translation>Korean</translation>
    </message>
    <message>
        <source>Traditional Chinese</source>
        <translation>Traditional Chinese</translation>
    </message>
    <message>
        <source>Simplified Chinese</source>
        <translation>Simplified Chinese</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>Other</translation>
    </message>
    <message>
        <source>Categories and tags</source>
        <translation>Categories and tags</translation>
    </message>
    <message>
        <source>Refreshing</source>
        <translation>Refreshing</translation>
    </message>
    <message>
        <source>Pull to refresh</source>
        <translation>Pull to refresh</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>Your session has ended. Please sign in again.</source>
        <translation>Your session has ended. Please sign in again.</translation>
    </message>
    <message>
        <source>This is no longer available.</source>
        <translation>This is no longer available.</translation>
    </message>
    <message>
        <source>This change was not accepted.</source>
        <translation>This change was not accepted.</translation>
    </message>
    <message>
        <source>A folder with this name already exists.</source>
        <translation>A folder with this name already exists.</translation>
    </message>
    <message>
        <source>Failed to load comments.</source>
        <translation>Failed to load comments.</translation>
    </message>
    <message>
        <source>Dismiss</source>
        <translation>Dismiss</translation>
    </message>
</context>
</TS>
