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
        <source>The service&apos;s certificate isn&apos;t trusted.</source>
        <translation>The service&apos;s certificate isn&apos;t trusted.</translation>
    </message>
    <message>
        <source>The service&apos;s certificate is signed only by itself and isn&apos;t trusted.</source>
        <translation>The service&apos;s certificate is signed only by itself and isn&apos;t trusted.</translation>
    </message>
    <message>
        <source>The service&apos;s certificate has expired.</source>
        <translation>The service&apos;s certificate has expired.</translation>
    </message>
    <message>
        <source>The service&apos;s certificate isn&apos;t valid yet.</source>
        <translation>The service&apos;s certificate isn&apos;t valid yet.</translation>
    </message>
    <message>
        <source>The service&apos;s certificate is for another server.</source>
        <translation>The service&apos;s certificate is for another server.</translation>
    </message>
    <message>
        <source>A secure connection to the service couldn&apos;t be made.</source>
        <translation>A secure connection to the service couldn&apos;t be made.</translation>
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
        <source>Your sign-in could not be kept: this computer has no secure storage. Install a secret service such as GNOME Keyring, then sign in again.</source>
        <translation>Your sign-in could not be kept: this computer has no secure storage. Install a secret service such as GNOME Keyring, then sign in again.</translation>
    </message>
    <message>
        <source>Your sign-in could not be kept: secure storage did not answer. Start the desktop&apos;s secret service (such as GNOME Keyring), then try again.</source>
        <translation>Your sign-in could not be kept: secure storage did not answer. Start the desktop&apos;s secret service (such as GNOME Keyring), then try again.</translation>
    </message>
    <message>
        <source>Your sign-in could not be kept: your keyring is locked. Unlock it, then try again.</source>
        <translation>Your sign-in could not be kept: your keyring is locked. Unlock it, then try again.</translation>
    </message>
    <message>
        <source>Your sign-in could not be kept: access to your keyring was refused. Allow it when asked, then try again.</source>
        <translation>Your sign-in could not be kept: access to your keyring was refused. Allow it when asked, then try again.</translation>
    </message>
    <message>
        <source>Your sign-in could not be kept: secure storage reported a problem. Try again; if it keeps happening, restart the desktop&apos;s secret service.</source>
        <translation>Your sign-in could not be kept: secure storage reported a problem. Try again; if it keeps happening, restart the desktop&apos;s secret service.</translation>
    </message>
    <message>
        <source>The operation couldn&apos;t be completed.</source>
        <translation>The operation couldn&apos;t be completed.</translation>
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
    <message>
        <source>%1 by %2</source>
        <translation>%1 by %2</translation>
    </message>
    <message>
        <source>@</source>
        <translation>@</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Comments</source>
        <translation>Comments</translation>
    </message>
    <message>
        <source>Completed</source>
        <translation>Completed</translation>
    </message>
    <message>
        <source>Continue EP. %1</source>
        <translation>Continue EP. %1</translation>
    </message>
    <message>
        <source>Default Folder</source>
        <translation>Default Folder</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>Episodes</source>
        <translation>Episodes</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>HD</source>
        <translation>HD</translation>
    </message>
    <message>
        <source>Image Quality</source>
        <translation>Image Quality</translation>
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
        <source>Languages</source>
        <translation>Languages</translation>
    </message>
    <message>
        <source>Latest</source>
        <translation>Latest</translation>
    </message>
    <message>
        <source>Library</source>
        <translation>Library</translation>
    </message>
    <message>
        <source>Like</source>
        <translation>Like</translation>
    </message>
    <message>
        <source>Morvi Comic</source>
        <translation>Morvi Comic</translation>
    </message>
    <message>
        <source>Most Bookmarked</source>
        <translation>Most Bookmarked</translation>
    </message>
    <message>
        <source>Most Liked</source>
        <translation>Most Liked</translation>
    </message>
    <message>
        <source>Most Read</source>
        <translation>Most Read</translation>
    </message>
    <message>
        <source>Move to Folder</source>
        <translation>Move to Folder</translation>
    </message>
    <message>
        <source>No comments yet</source>
        <translation>No comments yet</translation>
    </message>
    <message>
        <source>Page %1 of %2</source>
        <translation>Page %1 of %2</translation>
    </message>
    <message>
        <source>Profile</source>
        <translation>Profile</translation>
    </message>
    <message>
        <source>Remove Bookmark</source>
        <translation>Remove Bookmark</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>Sort</source>
        <translation>Sort</translation>
    </message>
    <message>
        <source>Sponsored</source>
        <translation>Sponsored</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Tags</source>
        <translation>Tags</translation>
    </message>
    <message>
        <source>Translation Teams</source>
        <translation>Translation Teams</translation>
    </message>
    <message numerus="yes">
        <source>%n page(s)</source>
        <translation>
            <numerusform>%n page</numerusform>
            <numerusform>%n pages</numerusform>
        </translation>
    </message>
    <message>
        <source>At most %1 characters.</source>
        <translation>At most %1 characters.</translation>
    </message>
    <message>
        <source>Failed to upload avatar.</source>
        <translation>Failed to upload avatar.</translation>
    </message>
    <message>
        <source>More for %1</source>
        <translation>More for %1</translation>
    </message>
    <message>
        <source>Check again</source>
        <translation>Check again</translation>
    </message>
    <message>
        <source>Not confirmed yet — checking</source>
        <translation>Not confirmed yet — checking</translation>
    </message>
    <message>
        <source>Your change was not saved.</source>
        <translation>Your change was not saved.</translation>
    </message>
    <message>
        <source>Not confirmed yet: the service did not answer. Check again.</source>
        <translation>Not confirmed yet: the service did not answer. Check again.</translation>
    </message>
    <message>
        <source>not confirmed yet</source>
        <translation>not confirmed yet</translation>
    </message>
    <message>
        <source>Not confirmed yet</source>
        <translation>Not confirmed yet</translation>
    </message>
    <message>
        <source>Files can&apos;t be chosen here: the Qt module %1 is not installed.</source>
        <translation>Files can&apos;t be chosen here: the Qt module %1 is not installed.</translation>
    </message>
    <message>
        <source>The picture&apos;s host doesn&apos;t use a secure connection.</source>
        <translation>The picture&apos;s host doesn&apos;t use a secure connection.</translation>
    </message>
    <message>
        <source>%1, %2: %3</source>
        <translation>%1, %2: %3</translation>
    </message>
    <message>
        <source>Like %1&apos;s comment, %2</source>
        <translation>Like %1&apos;s comment, %2</translation>
    </message>
    <message>
        <source>Hmm at %1&apos;s comment, %2</source>
        <translation>Hmm at %1&apos;s comment, %2</translation>
    </message>
    <message>
        <source>Reply to %1</source>
        <translation>Reply to %1</translation>
    </message>
</context>
</TS>
