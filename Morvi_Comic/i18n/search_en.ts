<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>Morvi</name>
    <message>
        <source>Search failed. Please try again.</source>
        <translation>Search failed. Please try again.</translation>
    </message>
    <message>
        <source>Categories</source>
        <translation>Categories</translation>
    </message>
    <message>
        <source>Relevance</source>
        <translation>Relevance</translation>
    </message>
    <message>
        <source>Results</source>
        <translation>Results</translation>
    </message>
    <message>
        <source>%1 result%2</source>
        <translation>%1 result%2</translation>
    </message>
    <message>
        <source>Loading filters</source>
        <translation>Loading filters</translation>
    </message>
    <message>
        <source>Filters unavailable</source>
        <translation>Filters unavailable</translation>
    </message>
    <message>
        <source>Tap Search to search comics</source>
        <translation>Tap Search to search comics</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>Filters</source>
        <translation>Filters</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>No Results</source>
        <translation>No Results</translation>
    </message>
    <message>
        <source>Try a different search term or adjust filters.</source>
        <translation>Try a different search term or adjust filters.</translation>
    </message>
    <message>
        <source>Search comics...</source>
        <translation>Search comics...</translation>
    </message>
    <message>
        <source>Suggestions</source>
        <translation>Suggestions</translation>
    </message>
    <message>
        <source>Chinese</source>
        <translation>Chinese</translation>
    </message>
    <message>
        <source>Vietnamese</source>
        <translation>Vietnamese</translation>
    </message>
    <message>
        <source>French</source>
        <translation>French</translation>
    </message>
    <message>
        <source>Spanish</source>
        <translation>Spanish</translation>
    </message>
    <message>
        <source>German</source>
        <translation>German</translation>
    </message>
    <message>
        <source>Portuguese</source>
        <translation>Portuguese</translation>
    </message>
    <message>
        <source>Italian</source>
        <translation>Italian</translation>
    </message>
    <message>
        <source>Russian</source>
        <translation>Russian</translation>
    </message>
    <message>
        <source>Thai</source>
        <translation>Thai</translation>
    </message>
    <message>
        <source>Indonesian</source>
        <translation>Indonesian</translation>
    </message>
    <message>
        <source>Skip to Results</source>
        <translation>Skip to Results</translation>
    </message>
    <message>
        <source>Filters are on</source>
        <translation>Filters are on</translation>
    </message>
</context>
</TS>
