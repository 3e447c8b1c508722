<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>CKtCommandDwgStandardsLine</name>
    <message numerus="yes">
        <source>%n standards file(s) associated with the drawing.</source>
        <translation>
            <numerusform>%n standards file associated with the drawing.</numerusform>
            <numerusform>%n standards files associated with the drawing.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CKtDrawingScene</name>
    <message numerus="yes">
        <source>%n entities not shown: %1</source>
        <translation>
            <numerusform>%n entity not shown: %1</numerusform>
            <numerusform>%n entities not shown: %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CKtDrawingView</name>
    <message numerus="yes">
        <source>%1: %n entities shown</source>
        <translation>
            <numerusform>%1: %n entity shown</numerusform>
            <numerusform>%1: %n entities shown</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CKtEditCommands</name>
    <message numerus="yes">
        <source>%n record(s) purged.</source>
        <translation>
            <numerusform>%n record purged.</numerusform>
            <numerusform>%n records purged.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CKtMainWindow</name>
    <message numerus="yes">
        <source>Save the changes to %n drawing(s) before closing?</source>
        <translation>
            <numerusform>Save the changes to %n drawing before closing?</numerusform>
            <numerusform>Save the changes to %n drawings before closing?</numerusform>
        </translation>
    </message>
</context>
</TS>
