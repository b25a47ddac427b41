<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>Morvi</name>
    <message>
        <source>Failed to load pages.</source>
        <translation>Failed to load pages.</translation>
    </message>
    <message>
        <source>Advertisement</source>
        <translation>Advertisement</translation>
    </message>
    <message>
        <source>Pages</source>
        <translation>Pages</translation>
    </message>
    <message>
        <source>Previous Episode</source>
        <translation>Previous Episode</translation>
    </message>
    <message>
        <source>Next Episode</source>
        <translation>Next Episode</translation>
    </message>
    <message>
        <source>Episode</source>
        <translation>Episode</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Page</source>
        <translation>Page</translation>
    </message>
    <message>
        <source>Reader</source>
        <translation>Reader</translation>
    </message>
    <message>
        <source>Reader Settings</source>
        <translation>Reader Settings</translation>
    </message>
    <message>
        <source>Reading Mode</source>
        <translation>Reading Mode</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>Vertical</source>
        <translation>Vertical</translation>
    </message>
    <message>
        <source>Horizontal</source>
        <translation>Horizontal</translation>
    </message>
    <message>
        <source>Horizontal Page Direction</source>
        <translation>Horizontal Page Direction</translation>
    </message>
    <message>
        <source>Direction</source>
        <translation>Direction</translation>
    </message>
    <message>
        <source>Left to Right</source>
        <translation>Left to Right</translation>
    </message>
    <message>
        <source>Right to Left</source>
        <translation>Right to Left</translation>
    </message>
    <message>
        <source>Brightness</source>
        <translation>Brightness</translation>
    </message>
    <message>
        <source>This page could not be loaded.</source>
        <translation>This page could not be loaded.</translation>
    </message>
    <message>
        <source>This page's picture is damaged.</source>
        <translation>This page's picture is damaged.</translation>
    </message>
    <message>
        <source>Visit Advertiser</source>
        <translation>Visit Advertiser</translation>
    </message>
    <message>
        <source>Reader controls</source>
        <translation>Reader controls</translation>
    </message>
    <message>
        <source>%1, pages</source>
        <translation>%1, pages</translation>
    </message>
    <message>
        <source>Going to page %1 of %2</source>
        <translation>Going to page %1 of %2</translation>
    </message>
    <message>
        <source>This page did not load. Trying again…</source>
        <translation>This page did not load. Trying again…</translation>
    </message>
</context>
</TS>
