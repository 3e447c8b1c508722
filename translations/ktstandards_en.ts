<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>CKtStandardsPluginImpl</name>
    <message numerus="yes">
        <source>%n objects still use the old record.</source>
        <translation>
            <numerusform>%n object still uses the old record.</numerusform>
            <numerusform>%n objects still use the old record.</numerusform>
        </translation>
    </message>
</context>
</TS>
