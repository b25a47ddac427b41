<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>Morvi</name>
    <message>
        <source>AD</source>
        <translation>AD</translation>
    </message>
    <message>
        <source>#%1</source>
        <translation>#%1</translation>
    </message>
    <message>
        <source>Loading</source>
        <translation>Loading</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>Loading...</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>Home</translation>
    </message>
    <message>
        <source>Rankings</source>
        <translation>Rankings</translation>
    </message>
    <message>
        <source>Secure storage is unavailable</source>
        <translation>Secure storage is unavailable</translation>
    </message>
    <message>
        <source>Signing in needs the desktop's secret service (for example GNOME Keyring). Start it and try again.</source>
        <translation>Signing in needs the desktop's secret service (for example GNOME Keyring). Start it and try again.</translation>
    </message>
    <message>
        <source>Try Again</source>
        <translation>Try Again</translation>
    </message>
    <message>
        <source>Update Available</source>
        <translation>Update Available</translation>
    </message>
    <message>
        <source>A new version of Morvi Comic is available. Update to get the latest features and fixes.</source>
        <translation>A new version of Morvi Comic is available. Update to get the latest features and fixes.</translation>
    </message>
    <message>
        <source>Update Required</source>
        <translation>Update Required</translation>
    </message>
    <message>
        <source>This version of Morvi Comic is no longer supported. Please update to keep reading.</source>
        <translation>This version of Morvi Comic is no longer supported. Please update to keep reading.</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>What's New</source>
        <translation>What's New</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Later</translation>
    </message>
    <message>
        <source>Morvi Comic needs a service to connect to</source>
        <translation>Morvi Comic needs a service to connect to</translation>
    </message>
    <message>
        <source>Put the service's settings in this file, as a JSON object:</source>
        <translation>Put the service's settings in this file, as a JSON object:</translation>
    </message>
    <message>
        <source>Or set them in the environment before starting the app:</source>
        <translation>Or set them in the environment before starting the app:</translation>
    </message>
    <message>
        <source>Your service's provider gives you these values. Then start Morvi Comic again.</source>
        <translation>Your service's provider gives you these values. Then start Morvi Comic again.</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>Can&apos;t reach the service</source>
        <translation>Can&apos;t reach the service</translation>
    </message>
    <message>
        <source>Checking your session...</source>
        <translation>Checking your session...</translation>
    </message>
    <message>
        <source>You&apos;re still signed in. Morvi Comic keeps trying and opens as soon as the service answers.</source>
        <translation>You&apos;re still signed in. Morvi Comic keeps trying and opens as soon as the service answers.</translation>
    </message>
    <message>
        <source>Sign in with another account</source>
        <translation>Sign in with another account</translation>
    </message>
</context>
</TS>
