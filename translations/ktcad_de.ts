<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>CKtBatchDialogGuard</name>
    <message>
        <source>A script run answers no dialogs: &quot;%1&quot; was closed.</source>
        <translation>Ein Skriptlauf beantwortet keine Dialoge: „%1“ wurde geschlossen.</translation>
    </message>
</context>
<context>
    <name>CKtCheckFile</name>
    <message>
        <source>a section of the form [NAME] expected, found &quot;%1&quot;</source>
        <translation>ein Abschnitt der Form [NAME] erwartet, gefunden: &quot;%1&quot;</translation>
    </message>
    <message>
        <source>a line of the form KEY = VALUE expected, found &quot;%1&quot;</source>
        <translation>eine Zeile der Form SCHLÜSSEL = WERT erwartet, gefunden: &quot;%1&quot;</translation>
    </message>
    <message>
        <source>&quot;%1&quot; stands before any section ([check] or a category)</source>
        <translation>&quot;%1&quot; steht vor jedem Abschnitt ([check] oder eine Kategorie)</translation>
    </message>
    <message>
        <source>a rule of the form PATTERN = STANDARD NAME (or allow = PATTERN) expected, found &quot;%1&quot;</source>
        <translation>eine Regel der Form MUSTER = STANDARDNAME (oder allow = MUSTER) erwartet, gefunden: &quot;%1&quot;</translation>
    </message>
    <message>
        <source>bad pattern in &quot;%1&quot;: %2</source>
        <translation>ungültiges Muster in &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>check file %1: is a folder</source>
        <translation>Prüfdatei %1: ist ein Ordner</translation>
    </message>
    <message>
        <source>check file %1: %2</source>
        <translation>Prüfdatei %1: %2</translation>
    </message>
    <message>
        <source>there is no such file</source>
        <translation>diese Datei gibt es nicht</translation>
    </message>
</context>
<context>
    <name>CKtCommandDwgStandards</name>
    <message>
        <source>DWGSTANDARDS</source>
        <translation>DWGSTANDARDS</translation>
    </message>
    <message>
        <source>No drawing is open.</source>
        <translation>Es ist keine Zeichnung geöffnet.</translation>
    </message>
    <message>
        <source>DWGSTANDARDS opens a dialog; scripts use -DWGSTANDARDS instead.</source>
        <translation>DWGSTANDARDS öffnet einen Dialog; Skripte verwenden stattdessen -DWGSTANDARDS.</translation>
    </message>
    <message>
        <source>Opens the standards configuration: files, categories, options</source>
        <translation>Öffnet die Standards-Konfiguration: Dateien, Kategorien, Optionen</translation>
    </message>
</context>
<context>
    <name>CKtCommandDwgStandardsLine</name>
    <message>
        <source>-DWGSTANDARDS</source>
        <translation>-DWGSTANDARDS</translation>
    </message>
    <message>
        <source>No drawing is open.</source>
        <translation>Es ist keine Zeichnung geöffnet.</translation>
    </message>
    <message>
        <source>Enter an option [List/Add/Remove/Clear]:</source>
        <translation>Option eingeben [List/Add/Remove/Clear]:</translation>
    </message>
    <message>
        <source>No standards file is associated.</source>
        <translation>Es ist keine Standarddatei zugeordnet.</translation>
    </message>
    <message>
        <source> (not found)</source>
        <translation> (nicht gefunden)</translation>
    </message>
    <message>
        <source>Standards file name:</source>
        <translation>Name der Standarddatei:</translation>
    </message>
    <message>
        <source>Cannot find the standards file %1.</source>
        <translation>Die Standarddatei %1 wurde nicht gefunden.</translation>
    </message>
    <message>
        <source>%1 is already associated.</source>
        <translation>%1 ist bereits zugeordnet.</translation>
    </message>
    <message>
        <source>Standards file to remove (path, file name or number):</source>
        <translation>Zu entfernende Standarddatei (Pfad, Dateiname oder Nummer):</translation>
    </message>
    <message>
        <source>%1 is not associated.</source>
        <translation>%1 ist nicht zugeordnet.</translation>
    </message>
    <message numerus="yes">
        <source>%n standards file(s) associated with the drawing.</source>
        <translation>
            <numerusform>%n Standarddatei der Zeichnung zugeordnet.</numerusform>
            <numerusform>%n Standarddateien der Zeichnung zugeordnet.</numerusform>
        </translation>
    </message>
    <message>
        <source>Lists, adds and removes the drawing&apos;s standards files (for scripts)</source>
        <translation>Listet, ergänzt und entfernt die Standards-Dateien der Zeichnung (für Skripte)</translation>
    </message>
</context>
<context>
    <name>CKtCommandLayer</name>
    <message>
        <source>Invalid layer name &quot;%1&quot;.</source>
        <translation>Ungültiger Layername „%1“.</translation>
    </message>
    <message>
        <source>Enter an option [New/Make/Set/Color/Ltype/LWeight/Rename]:</source>
        <translation>Option eingeben [New/Make/Set/Color/Ltype/LWeight/Rename]:</translation>
    </message>
    <message>
        <source>New layer name(s):</source>
        <translation>Neue(r) Layername(n):</translation>
    </message>
    <message>
        <source>Layer &quot;%1&quot; already exists.</source>
        <translation>Layer „%1“ existiert bereits.</translation>
    </message>
    <message>
        <source>Layer name:</source>
        <translation>Layername:</translation>
    </message>
    <message>
        <source>Cannot find layer &quot;%1&quot;.</source>
        <translation>Layer „%1“ wurde nicht gefunden.</translation>
    </message>
    <message>
        <source>Layer name(s):</source>
        <translation>Layername(n):</translation>
    </message>
    <message>
        <source>Color (1-255 or name):</source>
        <translation>Farbe (1-255 oder Name):</translation>
    </message>
    <message>
        <source>Invalid color &quot;%1&quot;.</source>
        <translation>Ungültige Farbe „%1“.</translation>
    </message>
    <message>
        <source>Linetype name:</source>
        <translation>Linientypname:</translation>
    </message>
    <message>
        <source>Linetype &quot;%1&quot; loaded.</source>
        <translation>Linientyp „%1“ geladen.</translation>
    </message>
    <message>
        <source>Cannot find linetype &quot;%1&quot;.</source>
        <translation>Linientyp „%1“ wurde nicht gefunden.</translation>
    </message>
    <message>
        <source>Lineweight in mm:</source>
        <translation>Linienstärke in mm:</translation>
    </message>
    <message>
        <source>Invalid lineweight &quot;%1&quot;: give millimetres from 0 to 2.11, or Default.</source>
        <translation>Ungültige Linienstärke „%1“: Geben Sie Millimeter von 0 bis 2.11 oder Default an.</translation>
    </message>
    <message>
        <source>Old layer name:</source>
        <translation>Alter Layername:</translation>
    </message>
    <message>
        <source>Layer 0 cannot be renamed.</source>
        <translation>Layer 0 kann nicht umbenannt werden.</translation>
    </message>
    <message>
        <source>Layers of external references cannot be renamed.</source>
        <translation>Layer externer Referenzen können nicht umbenannt werden.</translation>
    </message>
    <message>
        <source>New layer name:</source>
        <translation>Neuer Layername:</translation>
    </message>
</context>
<context>
    <name>CKtCommandLine</name>
    <message>
        <source>Command:</source>
        <translation>Befehl:</translation>
    </message>
    <message>
        <source>Command: %1</source>
        <translation>Befehl: %1</translation>
    </message>
    <message>
        <source>Commands starting with %1: %2</source>
        <translation>Befehle, die mit %1 beginnen: %2</translation>
    </message>
</context>
<context>
    <name>CKtCommandLoadScript</name>
    <message>
        <source>SCRIPT</source>
        <translation>SCRIPT</translation>
    </message>
    <message>
        <source>Script file:</source>
        <translation>Skriptdatei:</translation>
    </message>
    <message>
        <source>Cannot read the script %1: %2</source>
        <translation>Das Skript %1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>Script %1, line %2: the expression failed.</source>
        <translation>Skript %1, Zeile %2: Der Ausdruck ist fehlgeschlagen.</translation>
    </message>
    <message>
        <source>Command: %1</source>
        <translation>Befehl: %1</translation>
    </message>
    <message>
        <source>Script %1, line %2: %3 was cancelled (an answer is missing).</source>
        <translation>Skript %1, Zeile %2: %3 wurde abgebrochen (eine Antwort fehlt).</translation>
    </message>
    <message>
        <source>Script %1, line %2: %3 failed.</source>
        <translation>Skript %1, Zeile %2: %3 ist fehlgeschlagen.</translation>
    </message>
    <message>
        <source>Runs a script file of commands</source>
        <translation>Führt eine Skriptdatei mit Befehlen aus</translation>
    </message>
    <message>
        <source>Script %1, line %2: unknown command &quot;%3&quot;. %4</source>
        <translation>Skript %1, Zeile %2: unbekannter Befehl „%3“. %4</translation>
    </message>
</context>
<context>
    <name>CKtCommandNames</name>
    <message>
        <source>HELP lists the commands.</source>
        <translation>HELP listet die Befehle auf.</translation>
    </message>
    <message>
        <source>Did you mean %1? HELP lists the commands.</source>
        <translation>Meinten Sie %1? HELP listet die Befehle auf.</translation>
    </message>
</context>
<context>
    <name>CKtCommandProcessor</name>
    <message>
        <source>%1 failed.</source>
        <translation>%1 ist fehlgeschlagen.</translation>
    </message>
    <message>
        <source>an unknown error</source>
        <translation>ein unbekannter Fehler</translation>
    </message>
    <message>
        <source>not enough memory</source>
        <translation>nicht genug Arbeitsspeicher</translation>
    </message>
    <message>
        <source>%1 failed: %2</source>
        <translation>%1 ist fehlgeschlagen: %2</translation>
    </message>
    <message>
        <source>A command request must start with the command name.</source>
        <translation>Eine Befehlsanforderung muss mit dem Befehlsnamen beginnen.</translation>
    </message>
    <message>
        <source>Cannot evaluate %1: only (command &quot;NAME&quot; &quot;answer&quot; ...) is understood.</source>
        <translation>%1 kann nicht ausgewertet werden: Nur (command &quot;NAME&quot; &quot;answer&quot; ...) wird verstanden.</translation>
    </message>
    <message>
        <source>Unknown command &quot;%1&quot;. %2</source>
        <translation>Unbekannter Befehl „%1“. %2</translation>
    </message>
</context>
<context>
    <name>CKtDocument</name>
    <message>
        <source>it was read from a DWG file, and DWG drawings are only read here: to fix it, save it as DXF in a CAD program and fix that file</source>
        <translation>Sie wurde aus einer DWG-Datei gelesen, und DWG-Zeichnungen werden hier nur gelesen: Um sie zu korrigieren, speichern Sie sie in einem CAD-Programm als DXF und korrigieren Sie diese Datei</translation>
    </message>
    <message>
        <source>%1 is open read-only: %2.</source>
        <translation>%1 ist schreibgeschützt geöffnet: %2.</translation>
    </message>
</context>
<context>
    <name>CKtDrawingScene</name>
    <message numerus="yes">
        <source>%n entities not shown: %1</source>
        <translation>
            <numerusform>%n Objekt nicht angezeigt: %1</numerusform>
            <numerusform>%n Objekte nicht angezeigt: %1</numerusform>
        </translation>
    </message>
    <message>
        <source>blocks nested %1 deep are shown to level %2</source>
        <translation>%1 Ebenen tief verschachtelte Blöcke werden bis zur Ebene %2 angezeigt</translation>
    </message>
</context>
<context>
    <name>CKtDrawingView</name>
    <message>
        <source>This drawing cannot be shown: %1</source>
        <translation>Diese Zeichnung kann nicht angezeigt werden: %1</translation>
    </message>
    <message>
        <source>Extents</source>
        <translation>Grenzen</translation>
    </message>
    <message>
        <source>Zoom to the drawing&apos;s extents (or double-click the middle button)</source>
        <translation>Auf die Grenzen der Zeichnung zoomen (oder mit der mittleren Taste doppelklicken)</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>Fenster</translation>
    </message>
    <message>
        <source>Zoom to a rectangle: drag it next (or drag with Shift)</source>
        <translation>Auf ein Rechteck zoomen: es danach aufziehen (oder mit Umschalt ziehen)</translation>
    </message>
    <message>
        <source>In</source>
        <translation>Vergrößern</translation>
    </message>
    <message>
        <source>Zoom in (or turn the wheel)</source>
        <translation>Vergrößern (oder das Mausrad drehen)</translation>
    </message>
    <message>
        <source>Out</source>
        <translation>Verkleinern</translation>
    </message>
    <message>
        <source>Zoom out (or turn the wheel)</source>
        <translation>Verkleinern (oder das Mausrad drehen)</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>Modell</translation>
    </message>
    <message numerus="yes">
        <source>%1: %n entities shown</source>
        <translation>
            <numerusform>%1: %n Objekt angezeigt</numerusform>
            <numerusform>%1: %n Objekte angezeigt</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 &amp;nbsp; DXF %2, %3</source>
        <translation>%1 &amp;nbsp; DXF %2, %3</translation>
    </message>
    <message>
        <source>Not saved yet</source>
        <translation>Noch nicht gespeichert</translation>
    </message>
</context>
<context>
    <name>CKtDwgStandardsDialog</name>
    <message>
        <source>Configure Standards</source>
        <translation>Standards konfigurieren</translation>
    </message>
    <message>
        <source>Standards Files</source>
        <translation>Standarddateien</translation>
    </message>
    <message>
        <source>Standards files associated with the current drawing:</source>
        <translation>Der aktuellen Zeichnung zugeordnete Standarddateien:</translation>
    </message>
    <message>
        <source>Standards File</source>
        <translation>Standarddatei</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Pfad</translation>
    </message>
    <message>
        <source>&amp;Add...</source>
        <translation>&amp;Hinzufügen...</translation>
    </message>
    <message>
        <source>&amp;Remove</source>
        <translation>&amp;Entfernen</translation>
    </message>
    <message>
        <source>Move &amp;Up</source>
        <translation>Nach &amp;oben</translation>
    </message>
    <message>
        <source>Move &amp;Down</source>
        <translation>Nach &amp;unten</translation>
    </message>
    <message>
        <source>When standards files disagree, the file higher in the list wins. A file marked as not found takes no part in checks until it can be found.</source>
        <translation>Widersprechen sich Standarddateien, gilt die weiter oben stehende Datei. Eine als nicht gefunden markierte Datei nimmt an keiner Prüfung teil, bis sie gefunden werden kann.</translation>
    </message>
    <message>
        <source>Drawing Categories</source>
        <translation>Zeichnungskategorien</translation>
    </message>
    <message>
        <source>Categories of style records checked against the standards files:</source>
        <translation>Kategorien von Stileinträgen, die mit den Standarddateien verglichen werden:</translation>
    </message>
    <message>
        <source>Category</source>
        <translation>Kategorie</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Beschreibung</translation>
    </message>
    <message>
        <source>No check plug-ins are loaded: the standards module is missing.</source>
        <translation>Es sind keine Prüf-Plug-ins geladen: Das Standardmodul fehlt.</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>Verification</source>
        <translation>Überprüfung</translation>
    </message>
    <message>
        <source>Automatically &amp;fix non-standard properties</source>
        <translation>Nicht standardgemäße Eigenschaften automatisch &amp;korrigieren</translation>
    </message>
    <message>
        <source>Show &amp;ignored problems</source>
        <translation>&amp;Ignorierte Probleme anzeigen</translation>
    </message>
    <message>
        <source>&amp;Preferred standards file for replacements:</source>
        <translation>&amp;Bevorzugte Standarddatei für Ersetzungen:</translation>
    </message>
    <message>
        <source>Notification</source>
        <translation>Benachrichtigung</translation>
    </message>
    <message>
        <source>&amp;Notify me when an operation creates non-standard objects</source>
        <translation>&amp;Benachrichtigen, wenn ein Vorgang nicht standardgemäße Objekte erzeugt</translation>
    </message>
    <message>
        <source>Configure Standards - %1</source>
        <translation>Standards konfigurieren - %1</translation>
    </message>
    <message>
        <source>%1 (not found)</source>
        <translation>%1 (nicht gefunden)</translation>
    </message>
    <message>
        <source>This file cannot be found, neither at its path nor through the file search.</source>
        <translation>Diese Datei wurde weder unter ihrem Pfad noch über die Dateisuche gefunden.</translation>
    </message>
    <message>
        <source>Found at %1</source>
        <translation>Gefunden unter %1</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>%1 (not associated with this drawing)</source>
        <translation>%1 (dieser Zeichnung nicht zugeordnet)</translation>
    </message>
    <message>
        <source>Add Standards Files</source>
        <translation>Standarddateien hinzufügen</translation>
    </message>
    <message>
        <source>The standards configuration cannot be stored in this drawing: %1</source>
        <translation>Die Standardkonfiguration kann nicht in dieser Zeichnung gespeichert werden: %1</translation>
    </message>
    <message>
        <source>Office rules</source>
        <translation>Büroregeln</translation>
    </message>
    <message>
        <source>&amp;Check file:</source>
        <translation>&amp;Prüfdatei:</translation>
    </message>
    <message>
        <source>the one beside the standards files (NAME.ini beside NAME.dws)</source>
        <translation>die neben den Standarddateien (NAME.ini neben NAME.dws)</translation>
    </message>
    <message>
        <source>&amp;Browse...</source>
        <translation>&amp;Durchsuchen...</translation>
    </message>
    <message>
        <source>Apply no office &amp;rules</source>
        <translation>Keine Bü&amp;roregeln anwenden</translation>
    </message>
    <message>
        <source>Choose the Check File</source>
        <translation>Prüfdatei wählen</translation>
    </message>
    <message>
        <source>Check files (*.ini);;All files (*)</source>
        <translation>Prüfdateien (*.ini);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>No office rules are applied.</source>
        <translation>Es werden keine Büroregeln angewendet.</translation>
    </message>
    <message>
        <source>No check file applies to this drawing: there is none beside its standards files.</source>
        <translation>Für diese Zeichnung gilt keine Prüfdatei: neben ihren Standarddateien liegt keine.</translation>
    </message>
    <message>
        <source>The check file %1 does not exist.</source>
        <translation>Die Prüfdatei %1 gibt es nicht.</translation>
    </message>
    <message>
        <source>Applies to this drawing: %1</source>
        <translation>Gilt für diese Zeichnung: %1</translation>
    </message>
    <message>
        <source>Standards files (*.dws *.dxf *.dwg);;All files (*)</source>
        <translation>Standarddateien (*.dws *.dxf *.dwg);;Alle Dateien (*)</translation>
    </message>
</context>
<context>
    <name>CKtEditCommands</name>
    <message>
        <source>Records of external references cannot be renamed.</source>
        <translation>Einträge externer Referenzen können nicht umbenannt werden.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be renamed.</source>
        <translation>„%1“ kann nicht umbenannt werden.</translation>
    </message>
    <message>
        <source>Enter object type to rename [Block/Dimstyle/LAyer/LType/Style]:</source>
        <translation>Umzubenennenden Objekttyp eingeben [Block/Dimstyle/LAyer/LType/Style]:</translation>
    </message>
    <message>
        <source>Old name:</source>
        <translation>Alter Name:</translation>
    </message>
    <message>
        <source>Cannot find &quot;%1&quot;.</source>
        <translation>„%1“ wurde nicht gefunden.</translation>
    </message>
    <message>
        <source>New name:</source>
        <translation>Neuer Name:</translation>
    </message>
    <message>
        <source>Invalid name &quot;%1&quot;.</source>
        <translation>Ungültiger Name „%1“.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; already exists.</source>
        <translation>„%1“ existiert bereits.</translation>
    </message>
    <message>
        <source>Enter type of unused objects to purge [Blocks/Dimstyles/LAyers/LTypes/STyles/All]:</source>
        <translation>Typ der zu bereinigenden unbenutzten Objekte eingeben [Blocks/Dimstyles/LAyers/LTypes/STyles/All]:</translation>
    </message>
    <message>
        <source>Names to purge &lt;*&gt;:</source>
        <translation>Zu bereinigende Namen &lt;*&gt;:</translation>
    </message>
    <message numerus="yes">
        <source>%n record(s) purged.</source>
        <translation>
            <numerusform>%n Eintrag bereinigt.</numerusform>
            <numerusform>%n Einträge bereinigt.</numerusform>
        </translation>
    </message>
    <message>
        <source>Drawing file to insert:</source>
        <translation>Einzufügende Zeichnungsdatei:</translation>
    </message>
    <message>
        <source>Block name &lt;%1&gt;:</source>
        <translation>Blockname &lt;%1&gt;:</translation>
    </message>
    <message>
        <source>Invalid block name &quot;%1&quot;.</source>
        <translation>Ungültiger Blockname „%1“.</translation>
    </message>
    <message>
        <source>Block &quot;%1&quot; is already defined; its definition is used.</source>
        <translation>Block „%1“ ist bereits definiert; seine Definition wird verwendet.</translation>
    </message>
    <message>
        <source>Cannot copy the drawing %1 as a block.</source>
        <translation>Die Zeichnung %1 kann nicht als Block kopiert werden.</translation>
    </message>
    <message>
        <source>Inserted %1 as block &quot;%2&quot;.</source>
        <translation>%1 als Block „%2“ eingefügt.</translation>
    </message>
</context>
<context>
    <name>CKtFileCommands</name>
    <message>
        <source>File name:</source>
        <translation>Dateiname:</translation>
    </message>
    <message>
        <source>Cannot save as %1: drawings are saved as DXF; use a .dxf or .dws file name.</source>
        <translation>Speichern als %1 nicht möglich: Zeichnungen werden als DXF gespeichert; verwenden Sie einen Dateinamen mit .dxf oder .dws.</translation>
    </message>
    <message>
        <source>Cannot save %1: %2</source>
        <translation>%1 kann nicht gespeichert werden: %2</translation>
    </message>
    <message>
        <source>Saved %1.</source>
        <translation>%1 gespeichert.</translation>
    </message>
    <message>
        <source>Opened %1.</source>
        <translation>%1 geöffnet.</translation>
    </message>
    <message>
        <source>Save changes to %1? [Yes/No] &lt;Yes&gt;:</source>
        <translation>Änderungen an %1 speichern? [Yes/No] &lt;Yes&gt;:</translation>
    </message>
</context>
<context>
    <name>CKtHelpCommand</name>
    <message>
        <source>Command name:</source>
        <translation>Befehlsname:</translation>
    </message>
    <message>
        <source>No command is named like &quot;%1&quot;. HELP lists them all.</source>
        <translation>Kein Befehl heißt ähnlich wie „%1“. HELP listet alle auf.</translation>
    </message>
    <message>
        <source>Commands (Tab completes a name, Up and Down recall earlier lines, F1 opens the manual):</source>
        <translation>Befehle (Tab ergänzt einen Namen, Auf und Ab holen frühere Zeilen zurück, F1 öffnet das Handbuch):</translation>
    </message>
    <message>
        <source>Commands like &quot;%1&quot;:</source>
        <translation>Befehle wie „%1“:</translation>
    </message>
</context>
<context>
    <name>CKtHelpWindow</name>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>The help page %1 cannot be read.</source>
        <translation>Die Hilfeseite %1 kann nicht gelesen werden.</translation>
    </message>
</context>
<context>
    <name>CKtHostCommand</name>
    <message>
        <source>No drawing is open.</source>
        <translation>Es ist keine Zeichnung geöffnet.</translation>
    </message>
    <message>
        <source>Renames a block, dimension style, layer, linetype or text style</source>
        <translation>Benennt einen Block, Bemaßungsstil, Layer, Linientyp oder Textstil um</translation>
    </message>
    <message>
        <source>Erases records nothing uses</source>
        <translation>Löscht Einträge, die nichts verwendet</translation>
    </message>
    <message>
        <source>Inserts another drawing as a block</source>
        <translation>Fügt eine andere Zeichnung als Block ein</translation>
    </message>
    <message>
        <source>Starts a new, empty drawing</source>
        <translation>Beginnt eine neue, leere Zeichnung</translation>
    </message>
    <message>
        <source>Opens a DXF drawing</source>
        <translation>Öffnet eine DXF-Zeichnung</translation>
    </message>
    <message>
        <source>Saves the drawing to its file</source>
        <translation>Speichert die Zeichnung in ihre Datei</translation>
    </message>
    <message>
        <source>Saves the drawing under another name</source>
        <translation>Speichert die Zeichnung unter einem anderen Namen</translation>
    </message>
    <message>
        <source>Closes the current drawing</source>
        <translation>Schließt die aktuelle Zeichnung</translation>
    </message>
    <message>
        <source>Lists the commands, one line each</source>
        <translation>Listet die Befehle auf, eine Zeile je Befehl</translation>
    </message>
    <message>
        <source>Creates layers and sets their colour, linetype and lineweight</source>
        <translation>Erstellt Layer und setzt ihre Farbe, ihren Linientyp und ihre Linienstärke</translation>
    </message>
    <message>
        <source>Loads linetypes from a linetype file and sets the current one</source>
        <translation>Lädt Linientypen aus einer Linientypdatei und setzt den aktuellen</translation>
    </message>
    <message>
        <source>Creates or changes a text style</source>
        <translation>Erstellt oder ändert einen Textstil</translation>
    </message>
    <message>
        <source>Saves or restores dimension styles</source>
        <translation>Speichert Bemaßungsstile oder stellt sie wieder her</translation>
    </message>
    <message>
        <source>Shows or sets a drawing variable</source>
        <translation>Zeigt oder setzt eine Zeichnungsvariable</translation>
    </message>
    <message>
        <source>Writes the current layout as an image file</source>
        <translation>Schreibt das aktuelle Layout als Bilddatei</translation>
    </message>
    <message>
        <source>Zooms the drawing view: extents, window, in or out</source>
        <translation>Zoomt die Zeichnungsansicht: Grenzen, Fenster, vergrößern oder verkleinern</translation>
    </message>
    <message>
        <source>Takes back what the last commands changed (Ctrl+Z)</source>
        <translation>Nimmt zurück, was die letzten Befehle geändert haben (Strg+Z)</translation>
    </message>
    <message>
        <source>Does the last undone step again (Ctrl+Y)</source>
        <translation>Führt den zuletzt zurückgenommenen Schritt wieder aus (Strg+Y)</translation>
    </message>
</context>
<context>
    <name>CKtMainWindow</name>
    <message>
        <source>Command Line</source>
        <translation>Befehlszeile</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;New</source>
        <translation>&amp;Neu</translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation>Ö&amp;ffnen...</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>Save &amp;As...</source>
        <translation>Speichern &amp;unter...</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>S&amp;chließen</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Standards</source>
        <translation>S&amp;tandards</translation>
    </message>
    <message>
        <source>&amp;Configure...</source>
        <translation>&amp;Konfigurieren...</translation>
    </message>
    <message>
        <source>&amp;Verify</source>
        <translation>&amp;Überprüfen</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>Ü&amp;ber</translation>
    </message>
    <message>
        <source>Open Drawing</source>
        <translation>Zeichnung öffnen</translation>
    </message>
    <message>
        <source>Save Drawing As</source>
        <translation>Zeichnung speichern unter</translation>
    </message>
    <message>
        <source>DXF drawings (*.dxf);;Standards files (*.dws)</source>
        <translation>DXF-Zeichnungen (*.dxf);;Standarddateien (*.dws)</translation>
    </message>
    <message>
        <source>Save changes to %1?</source>
        <translation>Änderungen an %1 speichern?</translation>
    </message>
    <message>
        <source>Verification needs the standards module, which is not loaded.</source>
        <translation>Die Überprüfung benötigt das Standardmodul, das nicht geladen ist.</translation>
    </message>
    <message>
        <source>About %1</source>
        <translation>Über %1</translation>
    </message>
    <message>
        <source>&lt;p&gt;&lt;b&gt;KtCAD&lt;/b&gt; %1&lt;/p&gt;&lt;p&gt;A small CAD host for the KtStandards checker: it opens DXF drawings, edits their style records, and loads the standards module that checks them against standards files.&lt;/p&gt;</source>
        <translation>&lt;p&gt;&lt;b&gt;KtCAD&lt;/b&gt; %1&lt;/p&gt;&lt;p&gt;Ein kleines CAD-Programm für die KtStandards-Prüfung: Es öffnet DXF-Zeichnungen, bearbeitet ihre Stileinträge und lädt das Standardmodul, das sie mit Standarddateien vergleicht.&lt;/p&gt;</translation>
    </message>
    <message numerus="yes">
        <source>Save the changes to %n drawing(s) before closing?</source>
        <translation>
            <numerusform>Die Änderungen an %n Zeichnung vor dem Schließen speichern?</numerusform>
            <numerusform>Die Änderungen an %n Zeichnungen vor dem Schließen speichern?</numerusform>
        </translation>
    </message>
    <message>
        <source>&amp;Manual</source>
        <translation>&amp;Handbuch</translation>
    </message>
    <message>
        <source>&amp;Commands</source>
        <translation>&amp;Befehle</translation>
    </message>
    <message>
        <source>&amp;List on the Command Line</source>
        <translation>In der Befehlszeile &amp;auflisten</translation>
    </message>
    <message>
        <source>Command: %1</source>
        <translation>Befehl: %1</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Rückgängig</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>&amp;Wiederherstellen</translation>
    </message>
    <message>
        <source>&amp;Undo %1</source>
        <translation>&amp;Rückgängig: %1</translation>
    </message>
    <message>
        <source>&amp;Redo %1</source>
        <translation>&amp;Wiederherstellen: %1</translation>
    </message>
    <message>
        <source>%1 (read-only)</source>
        <translation>%1 (schreibgeschützt)</translation>
    </message>
    <message>
        <source>Not saved: %1.</source>
        <translation>Nicht gespeichert: %1.</translation>
    </message>
    <message>
        <source>Drawings (*.dxf *.dwg *.dws);;All files (*)</source>
        <translation>Zeichnungen (*.dxf *.dwg *.dws);;Alle Dateien (*)</translation>
    </message>
</context>
<context>
    <name>CKtModuleLoader</name>
    <message>
        <source>The standards module was not loaded: %1</source>
        <translation>Das Standardmodul wurde nicht geladen: %1</translation>
    </message>
    <message>
        <source>%1 is not a module of this host: it lacks the entry point %2.</source>
        <translation>%1 ist kein Modul dieses Programms: Ihm fehlt der Einstiegspunkt %2.</translation>
    </message>
    <message>
        <source>%1 was built for interface version %2.%3.%4.%5; this host offers %6.%7.%8.%9. The module was not loaded.</source>
        <translation>%1 wurde für die Schnittstellenversion %2.%3.%4.%5 gebaut; dieses Programm bietet %6.%7.%8.%9. Das Modul wurde nicht geladen.</translation>
    </message>
    <message>
        <source>%1 gave no module object; the module was not loaded.</source>
        <translation>%1 lieferte kein Modulobjekt; das Modul wurde nicht geladen.</translation>
    </message>
    <message>
        <source>The standards module failed to start: %1</source>
        <translation>Das Standardmodul konnte nicht gestartet werden: %1</translation>
    </message>
    <message>
        <source>The standards module failed to stop: %1</source>
        <translation>Das Standardmodul konnte nicht beendet werden: %1</translation>
    </message>
</context>
<context>
    <name>CKtOfficeRules</name>
    <message>
        <source>%1: unknown category [%2]: the categories are %3 (keys: %4)</source>
        <translation>%1: unbekannte Kategorie [%2]: die Kategorien sind %3 (Schlüssel: %4)</translation>
    </message>
    <message>
        <source>%1: [%2] names the category of [%3] at %4 again</source>
        <translation>%1: [%2] nennt die Kategorie von [%3] in %4 noch einmal</translation>
    </message>
    <message>
        <source>the pattern is empty</source>
        <translation>das Muster ist leer</translation>
    </message>
    <message>
        <source>the regular expression is empty</source>
        <translation>der reguläre Ausdruck ist leer</translation>
    </message>
    <message>
        <source>the regular expression does not compile: %1</source>
        <translation>der reguläre Ausdruck ist ungültig: %1</translation>
    </message>
</context>
<context>
    <name>CKtPrompts</name>
    <message>
        <source>Invalid option keyword &quot;%1&quot;.</source>
        <translation>Ungültiges Optionsschlüsselwort „%1“.</translation>
    </message>
    <message>
        <source>An answer is required.</source>
        <translation>Eine Antwort ist erforderlich.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a number from %2 to %3.</source>
        <translation>„%1“ ist keine Zahl von %2 bis %3.</translation>
    </message>
</context>
<context>
    <name>CKtRecordBrowser</name>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>On</source>
        <translation>Ein</translation>
    </message>
    <message>
        <source>Frozen</source>
        <translation>Gefroren</translation>
    </message>
    <message>
        <source>Locked</source>
        <translation>Gesperrt</translation>
    </message>
    <message>
        <source>Plot</source>
        <translation>Plotten</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>Farbe</translation>
    </message>
    <message>
        <source>Linetype</source>
        <translation>Linientyp</translation>
    </message>
    <message>
        <source>Lineweight</source>
        <translation>Linienstärke</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Beschreibung</translation>
    </message>
    <message>
        <source>Dashes</source>
        <translation>Striche</translation>
    </message>
    <message>
        <source>Pattern length</source>
        <translation>Musterlänge</translation>
    </message>
    <message>
        <source>Font file</source>
        <translation>Schriftdatei</translation>
    </message>
    <message>
        <source>Big font</source>
        <translation>Große Schrift</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>Höhe</translation>
    </message>
    <message>
        <source>Width factor</source>
        <translation>Breitenfaktor</translation>
    </message>
    <message>
        <source>Obliquing</source>
        <translation>Neigung</translation>
    </message>
    <message>
        <source>Backwards</source>
        <translation>Rückwärts</translation>
    </message>
    <message>
        <source>Upside down</source>
        <translation>Kopfüber</translation>
    </message>
    <message>
        <source>Vertical</source>
        <translation>Vertikal</translation>
    </message>
    <message>
        <source>Annotative</source>
        <translation>Beschriftend</translation>
    </message>
    <message>
        <source>Text style</source>
        <translation>Textstil</translation>
    </message>
    <message>
        <source>Text height</source>
        <translation>Texthöhe</translation>
    </message>
    <message>
        <source>Arrow size</source>
        <translation>Pfeilgröße</translation>
    </message>
    <message>
        <source>Overall scale</source>
        <translation>Gesamtmaßstab</translation>
    </message>
    <message>
        <source>Extension</source>
        <translation>Verlängerung</translation>
    </message>
    <message>
        <source>Offset</source>
        <translation>Abstand</translation>
    </message>
    <message>
        <source>Gap</source>
        <translation>Lücke</translation>
    </message>
    <message>
        <source>Decimals</source>
        <translation>Dezimalstellen</translation>
    </message>
    <message>
        <source>Layers</source>
        <translation>Layer</translation>
    </message>
    <message>
        <source>Linetypes</source>
        <translation>Linientypen</translation>
    </message>
    <message>
        <source>Text Styles</source>
        <translation>Textstile</translation>
    </message>
    <message>
        <source>Dimension Styles</source>
        <translation>Bemaßungsstile</translation>
    </message>
</context>
<context>
    <name>CKtRecordTools</name>
    <message>
        <source>ByLayer</source>
        <translation>VonLayer</translation>
    </message>
    <message>
        <source>ByBlock</source>
        <translation>VonBlock</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Standard</translation>
    </message>
</context>
<context>
    <name>CKtScreenshots</name>
    <message>
        <source>Cannot write %1.</source>
        <translation>%1 kann nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>Screenshots need an open drawing.</source>
        <translation>Bildschirmfotos erfordern eine geöffnete Zeichnung.</translation>
    </message>
</context>
<context>
    <name>CKtScript</name>
    <message>
        <source>%1, line %2: a double quote is not closed</source>
        <translation>%1, Zeile %2: ein doppeltes Anführungszeichen ist nicht geschlossen</translation>
    </message>
</context>
<context>
    <name>CKtStyleCommands</name>
    <message>
        <source>Invalid name &quot;%1&quot;.</source>
        <translation>Ungültiger Name „%1“.</translation>
    </message>
    <message>
        <source>Linetype name(s) to load:</source>
        <translation>Zu ladende(r) Linientypname(n):</translation>
    </message>
    <message>
        <source>Linetype file &lt;%1&gt;:</source>
        <translation>Linientypdatei &lt;%1&gt;:</translation>
    </message>
    <message>
        <source>Cannot find the linetype file %1.</source>
        <translation>Die Linientypdatei %1 wurde nicht gefunden.</translation>
    </message>
    <message>
        <source>Linetype &quot;%1&quot; is already loaded.</source>
        <translation>Linientyp „%1“ ist bereits geladen.</translation>
    </message>
    <message>
        <source>Enter an option [Load/Set]:</source>
        <translation>Option eingeben [Load/Set]:</translation>
    </message>
    <message>
        <source>Linetype name:</source>
        <translation>Linientypname:</translation>
    </message>
    <message>
        <source>Cannot find linetype &quot;%1&quot;.</source>
        <translation>Linientyp „%1“ wurde nicht gefunden.</translation>
    </message>
    <message>
        <source>Text style name &lt;%1&gt;:</source>
        <translation>Textstilname &lt;%1&gt;:</translation>
    </message>
    <message>
        <source>Text style &quot;%1&quot; created.</source>
        <translation>Textstil „%1“ erstellt.</translation>
    </message>
    <message>
        <source>Font file &lt;%1&gt;:</source>
        <translation>Schriftdatei &lt;%1&gt;:</translation>
    </message>
    <message>
        <source>Height &lt;%1&gt;:</source>
        <translation>Höhe &lt;%1&gt;:</translation>
    </message>
    <message>
        <source>Width factor &lt;%1&gt;:</source>
        <translation>Breitenfaktor &lt;%1&gt;:</translation>
    </message>
    <message>
        <source>Obliquing angle &lt;%1&gt;:</source>
        <translation>Neigungswinkel &lt;%1&gt;:</translation>
    </message>
    <message>
        <source>Backwards? [Yes/No] &lt;%1&gt;:</source>
        <translation>Rückwärts? [Yes/No] &lt;%1&gt;:</translation>
    </message>
    <message>
        <source>Upside-down? [Yes/No] &lt;%1&gt;:</source>
        <translation>Kopfüber? [Yes/No] &lt;%1&gt;:</translation>
    </message>
    <message>
        <source>Vertical? [Yes/No] &lt;%1&gt;:</source>
        <translation>Vertikal? [Yes/No] &lt;%1&gt;:</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>No</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Annotative? [Yes/No] &lt;%1&gt;:</source>
        <translation>Beschriftend? [Yes/No] &lt;%1&gt;:</translation>
    </message>
    <message>
        <source>Enter a dimension style option [Save/Restore]:</source>
        <translation>Bemaßungsstil-Option eingeben [Save/Restore]:</translation>
    </message>
    <message>
        <source>New dimension style name:</source>
        <translation>Neuer Bemaßungsstilname:</translation>
    </message>
    <message>
        <source>Dimension style &quot;%1&quot; already exists. Redefine it? [Yes/No] &lt;No&gt;:</source>
        <translation>Bemaßungsstil „%1“ existiert bereits. Neu definieren? [Yes/No] &lt;No&gt;:</translation>
    </message>
    <message>
        <source>Dimension style name to restore:</source>
        <translation>Wiederherzustellender Bemaßungsstilname:</translation>
    </message>
    <message>
        <source>Cannot find dimension style &quot;%1&quot;.</source>
        <translation>Bemaßungsstil „%1“ wurde nicht gefunden.</translation>
    </message>
    <message>
        <source>Variable name:</source>
        <translation>Variablenname:</translation>
    </message>
    <message>
        <source>Unknown variable &quot;%1&quot;.</source>
        <translation>Unbekannte Variable „%1“.</translation>
    </message>
    <message>
        <source>New value for %1 &lt;%2&gt;:</source>
        <translation>Neuer Wert für %1 &lt;%2&gt;:</translation>
    </message>
    <message>
        <source>Invalid value &quot;%1&quot; for %2.</source>
        <translation>Ungültiger Wert „%1“ für %2.</translation>
    </message>
</context>
<context>
    <name>CKtSystemServices</name>
    <message>
        <source>Cannot open %1: there is no such file.</source>
        <translation>%1 kann nicht geöffnet werden: Die Datei existiert nicht.</translation>
    </message>
    <message>
        <source>Cannot open %1: it is a folder, a device or a pipe, not a drawing.</source>
        <translation>%1 kann nicht geöffnet werden: Es ist ein Ordner, ein Gerät oder eine Pipe, keine Zeichnung.</translation>
    </message>
    <message>
        <source>The file must be saved as DXF first.</source>
        <translation>Die Datei muss zuerst als DXF gespeichert werden.</translation>
    </message>
    <message>
        <source>Cannot open %1: %2</source>
        <translation>%1 kann nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>No help is installed for %1 (topic %2).</source>
        <translation>Für %1 ist keine Hilfe installiert (Thema %2).</translation>
    </message>
    <message>
        <source>Help on %1: %2</source>
        <translation>Hilfe zu %1: %2</translation>
    </message>
    <message>
        <source>Help on %1</source>
        <translation>Hilfe zu %1</translation>
    </message>
    <message>
        <source>verifying-drawings.md</source>
        <translation>de/verifying-drawings.md</translation>
    </message>
    <message>
        <source>Associating standards files</source>
        <translation>Standarddateien zuordnen</translation>
    </message>
    <message>
        <source>Verifying:</source>
        <translation>Überprüfen:</translation>
    </message>
    <message>
        <source>No help is installed.</source>
        <translation>Es ist keine Hilfe installiert.</translation>
    </message>
    <message>
        <source>%1 Manual</source>
        <translation>%1-Handbuch</translation>
    </message>
    <message>
        <source>Cannot open %1: it is a binary DXF file or another binary file. This program reads ASCII DXF and DWG; the file must be saved as DXF first.</source>
        <translation>%1 kann nicht geöffnet werden: Es ist eine binäre DXF-Datei oder eine andere binäre Datei. Dieses Programm liest ASCII-DXF und DWG; die Datei muss zuerst als DXF gespeichert werden.</translation>
    </message>
</context>
<context>
    <name>CKtUndoCommands</name>
    <message>
        <source>changes made outside a command</source>
        <translation>Änderungen außerhalb eines Befehls</translation>
    </message>
    <message>
        <source>Number of steps to undo &lt;1&gt;:</source>
        <translation>Anzahl der Schritte, die zurückgenommen werden &lt;1&gt;:</translation>
    </message>
    <message>
        <source>Nothing is undone: %1.</source>
        <translation>Nichts wurde zurückgenommen: %1.</translation>
    </message>
    <message>
        <source>Undone: %1</source>
        <translation>Zurückgenommen: %1</translation>
    </message>
    <message>
        <source>Nothing is redone: %1.</source>
        <translation>Nichts wurde wiederhergestellt: %1.</translation>
    </message>
    <message>
        <source>Redone: %1</source>
        <translation>Wiederhergestellt: %1</translation>
    </message>
    <message>
        <source>There is nothing to undo.</source>
        <translation>Es gibt nichts zurückzunehmen.</translation>
    </message>
    <message>
        <source>There is nothing to redo.</source>
        <translation>Es gibt nichts wiederherzustellen.</translation>
    </message>
</context>
<context>
    <name>CKtUtils</name>
    <message>
        <source>Cannot find the linetype file %1.</source>
        <translation>Die Linientypdatei %1 wurde nicht gefunden.</translation>
    </message>
    <message>
        <source>Linetype %1 is not defined in %2.</source>
        <translation>Der Linientyp %1 ist in %2 nicht definiert.</translation>
    </message>
    <message>
        <source>red</source>
        <translation>rot</translation>
    </message>
    <message>
        <source>yellow</source>
        <translation>gelb</translation>
    </message>
    <message>
        <source>green</source>
        <translation>grün</translation>
    </message>
    <message>
        <source>cyan</source>
        <translation>cyan</translation>
    </message>
    <message>
        <source>blue</source>
        <translation>blau</translation>
    </message>
    <message>
        <source>magenta</source>
        <translation>magenta</translation>
    </message>
    <message>
        <source>white</source>
        <translation>weiß</translation>
    </message>
    <message>
        <source>ByLayer</source>
        <translation>VonLayer</translation>
    </message>
    <message>
        <source>ByBlock</source>
        <translation>VonBlock</translation>
    </message>
    <message>
        <source>Foreground</source>
        <translation>Vordergrund</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>Null</source>
        <translation>(keine)</translation>
    </message>
    <message>
        <source>true</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>false</source>
        <translation>Nein</translation>
    </message>
</context>
<context>
    <name>CKtViewCommands</name>
    <message>
        <source>Image file:</source>
        <translation>Bilddatei:</translation>
    </message>
    <message>
        <source>Width in pixels &lt;1600&gt;:</source>
        <translation>Breite in Pixeln &lt;1600&gt;:</translation>
    </message>
    <message>
        <source>The width must be a whole number from 16 to 16384.</source>
        <translation>Die Breite muss eine ganze Zahl von 16 bis 16384 sein.</translation>
    </message>
    <message>
        <source>Height in pixels &lt;%1&gt;:</source>
        <translation>Höhe in Pixeln &lt;%1&gt;:</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>Modell</translation>
    </message>
    <message>
        <source>Cannot write the image %1: the folder is missing or not writable, or the extension names no image format (use .png).</source>
        <translation>Das Bild %1 kann nicht geschrieben werden: Der Ordner fehlt oder ist nicht beschreibbar, oder die Endung nennt kein Bildformat (verwenden Sie .png).</translation>
    </message>
    <message>
        <source>Image of %1 (%2 x %3 pixels) written to %4.</source>
        <translation>Bild von %1 (%2 x %3 Pixel) nach %4 geschrieben.</translation>
    </message>
    <message>
        <source>Enter an option [Extents/Window/In/Out] &lt;Extents&gt;:</source>
        <translation>Option eingeben [Extents/Window/In/Out] &lt;Extents&gt;:</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Opens DXF drawings, runs a command script and loads the standards module.</source>
        <translation>Öffnet DXF-Zeichnungen, führt ein Befehlsskript aus und lädt das Standardmodul.</translation>
    </message>
    <message>
        <source>Runs the script, then exits.</source>
        <translation>Führt das Skript aus und beendet sich dann.</translation>
    </message>
    <message>
        <source>Loads this module library.</source>
        <translation>Lädt diese Modulbibliothek.</translation>
    </message>
    <message>
        <source>Loads no module.</source>
        <translation>Lädt kein Modul.</translation>
    </message>
    <message>
        <source>Saves pictures of the window into the folder, then exits.</source>
        <translation>Speichert Bilder des Fensters im Ordner und beendet sich dann.</translation>
    </message>
    <message>
        <source>Drawings to open.</source>
        <translation>Zu öffnende Zeichnungen.</translation>
    </message>
</context>
</TS>
