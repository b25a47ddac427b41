<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>Morvi</name>
    <message>
        <source>Bio cannot be empty.</source>
        <translation>Bio cannot be empty.</translation>
    </message>
    <message>
        <source>Failed to update bio.</source>
        <translation>Failed to update bio.</translation>
    </message>
    <message>
        <source>v%1 (%2)</source>
        <translation>v%1 (%2)</translation>
    </message>
    <message>
        <source>Avatar</source>
        <translation>Avatar</translation>
    </message>
    <message>
        <source>Change Avatar</source>
        <translation>Change Avatar</translation>
    </message>
    <message>
        <source>Bio</source>
        <translation>Bio</translation>
    </message>
    <message>
        <source>%1/1000</source>
        <translation>%1/1000</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>Appearance</source>
        <translation>Appearance</translation>
    </message>
    <message>
        <source>Theme</source>
        <translation>Theme</translation>
    </message>
    <message>
        <source>System</source>
        <translation>System</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Light</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Dark</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Reading</source>
        <translation>Reading</translation>
    </message>
    <message>
        <source>Log Out</source>
        <translation>Log Out</translation>
    </message>
    <message>
        <source>Are you sure you want to log out?</source>
        <translation>Are you sure you want to log out?</translation>
    </message>
    <message>
        <source>Choose Avatar</source>
        <translation>Choose Avatar</translation>
    </message>
    <message>
        <source>Pictures (*.png *.jpg *.jpeg *.webp *.gif *.bmp)</source>
        <translation>Pictures (*.png *.jpg *.jpeg *.webp *.gif *.bmp)</translation>
    </message>
    <message>
        <source>Move and Scale</source>
        <translation>Move and Scale</translation>
    </message>
    <message>
        <source>Avatar crop area</source>
        <translation>Avatar crop area</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>Failed to load bookmarks.</source>
        <translation>Failed to load bookmarks.</translation>
    </message>
    <message>
        <source>Choose</source>
        <translation>Choose</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Reading History</source>
        <translation>Reading History</translation>
    </message>
    <message>
        <source>Delete All</source>
        <translation>Delete All</translation>
    </message>
    <message>
        <source>Comic Detail</source>
        <translation>Comic Detail</translation>
    </message>
    <message>
        <source>Delete History</source>
        <translation>Delete History</translation>
    </message>
    <message>
        <source>More</source>
        <translation>More</translation>
    </message>
    <message>
        <source>Failed to load reading history.</source>
        <translation>Failed to load reading history.</translation>
    </message>
    <message>
        <source>No Reading History</source>
        <translation>No Reading History</translation>
    </message>
    <message>
        <source>Start reading a comic and it will appear here.</source>
        <translation>Start reading a comic and it will appear here.</translation>
    </message>
    <message>
        <source>Delete all reading history?</source>
        <translation>Delete all reading history?</translation>
    </message>
    <message>
        <source>%1 reading history entries will be removed.</source>
        <translation>%1 reading history entries will be removed.</translation>
    </message>
    <message>
        <source>Unable to Delete History</source>
        <translation>Unable to Delete History</translation>
    </message>
    <message>
        <source>Failed to delete reading history.</source>
        <translation>Failed to delete reading history.</translation>
    </message>
    <message>
        <source>Unable to Delete All History</source>
        <translation>Unable to Delete All History</translation>
    </message>
    <message>
        <source>Failed to delete all reading history.</source>
        <translation>Failed to delete all reading history.</translation>
    </message>
    <message>
        <source>New Folder</source>
        <translation>New Folder</translation>
    </message>
    <message>
        <source>All Bookmarks</source>
        <translation>All Bookmarks</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Folder name</source>
        <translation>Folder name</translation>
    </message>
    <message>
        <source>Create</source>
        <translation>Create</translation>
    </message>
    <message>
        <source>Delete folder?</source>
        <translation>Delete folder?</translation>
    </message>
    <message>
        <source>Bookmarks will be moved to the default folder.</source>
        <translation>Bookmarks will be moved to the default folder.</translation>
    </message>
    <message>
        <source>Folder options</source>
        <translation>Folder options</translation>
    </message>
    <message>
        <source>No comics in this folder</source>
        <translation>No comics in this folder</translation>
    </message>
    <message>
        <source>No bookmarks yet</source>
        <translation>No bookmarks yet</translation>
    </message>
    <message>
        <source>Start browsing</source>
        <translation>Start browsing</translation>
    </message>
    <message>
        <source>Bookmark options</source>
        <translation>Bookmark options</translation>
    </message>
    <message>
        <source>Failed to load folders.</source>
        <translation>Failed to load folders.</translation>
    </message>
    <message>
        <source>Unsent Changes</source>
        <translation>Unsent Changes</translation>
    </message>
    <message>
        <source>Drop and Log Out</source>
        <translation>Drop and Log Out</translation>
    </message>
    <message>
        <source>Keep and Log Out</source>
        <translation>Keep and Log Out</translation>
    </message>
    <message numerus="yes">
        <source>%n change(s) have not reached the service yet. Keep them on this device to send when you log in again, or drop them?</source>
        <translation>
            <numerusform>%n change has not reached the service yet. Keep it on this device to send when you log in again, or drop it?</numerusform>
            <numerusform>%n changes have not reached the service yet. Keep them on this device to send when you log in again, or drop them?</numerusform>
        </translation>
    </message>
</context>
</TS>
