<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>CKtCommand</name>
    <message>
        <source>Default</source>
        <translation>Standard</translation>
    </message>
</context>
<context>
    <name>CKtCommandDrawingStandards</name>
    <message>
        <source>DRAWINGSTANDARDS</source>
        <comment>Command Name: Needs to be unique and all uppercase.</comment>
        <translation>DRAWINGSTANDARDS</translation>
    </message>
    <message>
        <source>Associates standards files with the drawing and chooses the checks</source>
        <translation>Ordnet der Zeichnung Standards-Dateien zu und wählt die Prüfungen</translation>
    </message>
</context>
<context>
    <name>CKtCommandInterStateVerify</name>
    <message>
        <source>Checks the style records the last command changed (all when none)</source>
        <translation>Prüft die Stileinträge, die der letzte Befehl geändert hat (alle, wenn keiner)</translation>
    </message>
</context>
<context>
    <name>CKtCommandVerifyStandards</name>
    <message>
        <source>VERIFYSTANDARDS</source>
        <comment>Command Name: Needs to be unique and all uppercase.</comment>
        <translation>VERIFYSTANDARDS</translation>
    </message>
    <message>
        <source>The standards file %1 associated with this drawing was not found there, nor as %2 in %3.</source>
        <translation>Die dieser Zeichnung zugeordnete Standarddatei %1 wurde dort nicht gefunden, auch nicht als %2 in %3.</translation>
    </message>
    <message>
        <source>any folder (no folder to search)</source>
        <translation>irgendeinem Ordner (kein Ordner zum Durchsuchen)</translation>
    </message>
    <message>
        <source>Checks the drawing against its standards files and fixes what differs</source>
        <translation>Prüft die Zeichnung gegen ihre Standards-Dateien und korrigiert Abweichungen</translation>
    </message>
</context>
<context>
    <name>CKtDimStylePluginImpl</name>
    <message>
        <source>Dimension Styles</source>
        <translation>Bemaßungsstile</translation>
    </message>
    <message>
        <source>Verifies that names and properties of dimension styles in a drawing match those in an associated standards file.</source>
        <translation>Prüft, ob Namen und Eigenschaften der Bemaßungsstile einer Zeichnung mit denen einer zugeordneten Standarddatei übereinstimmen.</translation>
    </message>
    <message>
        <source>Angle precision</source>
        <translation>Winkelgenauigkeit</translation>
    </message>
    <message>
        <source>Alternate UnitSystem</source>
        <translation>Alternative Einheiten</translation>
    </message>
    <message>
        <source>Alt precision</source>
        <translation>Alt. Genauigkeit</translation>
    </message>
    <message>
        <source>Alt scale</source>
        <translation>Alt. Maßstab</translation>
    </message>
    <message>
        <source>Alt roundoff</source>
        <translation>Alt. Rundung</translation>
    </message>
    <message>
        <source>Alt tol precision</source>
        <translation>Alt. Toleranzgenauigkeit</translation>
    </message>
    <message>
        <source>Alt tol zeroes</source>
        <translation>Alt. Toleranz-Nullen</translation>
    </message>
    <message>
        <source>Alt UnitSystem</source>
        <translation>Alt. Einheitenformat</translation>
    </message>
    <message>
        <source>Alt zeroes</source>
        <translation>Alt. Nullen</translation>
    </message>
    <message>
        <source>Alt prefix and suffix</source>
        <translation>Alt. Präfix und Suffix</translation>
    </message>
    <message>
        <source>Arrow size</source>
        <translation>Pfeilgröße</translation>
    </message>
    <message>
        <source>Fit arrow and text</source>
        <translation>Pfeile und Text einpassen</translation>
    </message>
    <message>
        <source>Angle format</source>
        <translation>Winkelformat</translation>
    </message>
    <message>
        <source>Angle zero suppression</source>
        <translation>Nullunterdrückung Winkel</translation>
    </message>
    <message>
        <source>Arrow</source>
        <translation>Pfeil</translation>
    </message>
    <message>
        <source>Arrow 1</source>
        <translation>Pfeil 1</translation>
    </message>
    <message>
        <source>Arrow 2</source>
        <translation>Pfeil 2</translation>
    </message>
    <message>
        <source>Center mark size</source>
        <translation>Größe der Mittelpunktmarkierung</translation>
    </message>
    <message>
        <source>Dim line color</source>
        <translation>Farbe der Maßlinie</translation>
    </message>
    <message>
        <source>Ext line color</source>
        <translation>Farbe der Hilfslinie</translation>
    </message>
    <message>
        <source>Text color</source>
        <translation>Textfarbe</translation>
    </message>
    <message>
        <source>Precision</source>
        <translation>Genauigkeit</translation>
    </message>
    <message>
        <source>Dim line ext</source>
        <translation>Maßlinienverlängerung</translation>
    </message>
    <message>
        <source>Dim line spacing</source>
        <translation>Maßlinienabstand</translation>
    </message>
    <message>
        <source>Decimal separator</source>
        <translation>Dezimaltrennzeichen</translation>
    </message>
    <message>
        <source>Ext line extension</source>
        <translation>Hilfslinienverlängerung</translation>
    </message>
    <message>
        <source>Ext line offset</source>
        <translation>Hilfslinienabstand</translation>
    </message>
    <message>
        <source>Fraction format</source>
        <translation>Bruchformat</translation>
    </message>
    <message>
        <source>Text offset</source>
        <translation>Textabstand</translation>
    </message>
    <message>
        <source>Text pos hor</source>
        <translation>Textposition horizontal</translation>
    </message>
    <message>
        <source>Leader arrow</source>
        <translation>Führungspfeil</translation>
    </message>
    <message>
        <source>Length scale</source>
        <translation>Längenmaßstab</translation>
    </message>
    <message>
        <source>Tol limits</source>
        <translation>Grenzmaße</translation>
    </message>
    <message>
        <source>Length UnitSystem</source>
        <translation>Längeneinheiten</translation>
    </message>
    <message>
        <source>Dim line lineweight</source>
        <translation>Linienstärke der Maßlinie</translation>
    </message>
    <message>
        <source>Ext line lineweight</source>
        <translation>Linienstärke der Hilfslinie</translation>
    </message>
    <message>
        <source>Text prefix and suffix</source>
        <translation>Textpräfix und -suffix</translation>
    </message>
    <message>
        <source>Roundoff</source>
        <translation>Rundung</translation>
    </message>
    <message>
        <source>Separate arrows</source>
        <translation>Getrennte Pfeile</translation>
    </message>
    <message>
        <source>Overall scale</source>
        <translation>Gesamtmaßstab</translation>
    </message>
    <message>
        <source>No dim line 1</source>
        <translation>Keine Maßlinie 1</translation>
    </message>
    <message>
        <source>No dim line 2</source>
        <translation>Keine Maßlinie 2</translation>
    </message>
    <message>
        <source>No ext line 1</source>
        <translation>Keine Hilfslinie 1</translation>
    </message>
    <message>
        <source>No ext line 2</source>
        <translation>Keine Hilfslinie 2</translation>
    </message>
    <message>
        <source>No dim lines outside</source>
        <translation>Keine Maßlinien außerhalb</translation>
    </message>
    <message>
        <source>Text pos vert</source>
        <translation>Textposition vertikal</translation>
    </message>
    <message>
        <source>Tol precision</source>
        <translation>Toleranzgenauigkeit</translation>
    </message>
    <message>
        <source>Tol text scale</source>
        <translation>Toleranztextmaßstab</translation>
    </message>
    <message>
        <source>Text inside align</source>
        <translation>Text innen ausrichten</translation>
    </message>
    <message>
        <source>Text inside</source>
        <translation>Text innen</translation>
    </message>
    <message>
        <source>Tol dev lower</source>
        <translation>Untere Toleranzabweichung</translation>
    </message>
    <message>
        <source>Fit text movement</source>
        <translation>Textverschiebung</translation>
    </message>
    <message>
        <source>Dim line forced</source>
        <translation>Maßlinie erzwingen</translation>
    </message>
    <message>
        <source>Text outside align</source>
        <translation>Text außen ausrichten</translation>
    </message>
    <message>
        <source>Tol deviation</source>
        <translation>Toleranzabweichung</translation>
    </message>
    <message>
        <source>Tol pos vert</source>
        <translation>Toleranzposition vertikal</translation>
    </message>
    <message>
        <source>Tol dev upper</source>
        <translation>Obere Toleranzabweichung</translation>
    </message>
    <message>
        <source>Stroke size</source>
        <translation>Schrägstrichgröße</translation>
    </message>
    <message>
        <source>TextStyle</source>
        <translation>Textstil</translation>
    </message>
    <message>
        <source>Text height</source>
        <translation>Texthöhe</translation>
    </message>
    <message>
        <source>Tol zero suppression</source>
        <translation>Nullunterdrückung Toleranz</translation>
    </message>
    <message>
        <source>User-positioned text</source>
        <translation>Vom Benutzer platzierter Text</translation>
    </message>
    <message>
        <source>Zero suppression</source>
        <translation>Nullunterdrückung</translation>
    </message>
    <message>
        <source>Fixed ext line length</source>
        <translation>Feste Hilfslinienlänge</translation>
    </message>
    <message>
        <source>Fixed ext line enabled</source>
        <translation>Feste Hilfslinienlänge aktiviert</translation>
    </message>
    <message>
        <source>Large rad dim jog angle</source>
        <translation>Knickwinkel großer Radiusmaße</translation>
    </message>
    <message>
        <source>Text background enabled</source>
        <translation>Texthintergrund aktiviert</translation>
    </message>
    <message>
        <source>Text background color</source>
        <translation>Texthintergrundfarbe</translation>
    </message>
    <message>
        <source>Arc len symbol</source>
        <translation>Bogenlängensymbol</translation>
    </message>
    <message>
        <source>Dim line linetype</source>
        <translation>Linientyp der Maßlinie</translation>
    </message>
    <message>
        <source>Ext line 1 linetype</source>
        <translation>Linientyp der Hilfslinie 1</translation>
    </message>
    <message>
        <source>Ext line 2 linetype</source>
        <translation>Linientyp der Hilfslinie 2</translation>
    </message>
    <message>
        <source>Annotative</source>
        <translation>Beschriftend</translation>
    </message>
    <message>
        <source>The dimension style %1 is no longer in the drawing.</source>
        <translation>Der Bemaßungsstil %1 ist nicht mehr in der Zeichnung vorhanden.</translation>
    </message>
    <message>
        <source>The dimension style %1 has been renamed to %2 since the check.</source>
        <translation>Der Bemaßungsstil %1 wurde seit der Prüfung in %2 umbenannt.</translation>
    </message>
</context>
<context>
    <name>CKtLayerPluginImpl</name>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>LineColor</source>
        <translation>Linienfarbe</translation>
    </message>
    <message>
        <source>LineWeight</source>
        <translation>Linienstärke</translation>
    </message>
    <message>
        <source>LineStyle</source>
        <translation>Linientyp</translation>
    </message>
    <message>
        <source>Layers</source>
        <translation>Layer</translation>
    </message>
    <message>
        <source>Verifies that names and properties of layers in a drawing match those in an associated standards file.</source>
        <translation>Prüft, ob Namen und Eigenschaften der Layer einer Zeichnung mit denen einer zugeordneten Standarddatei übereinstimmen.</translation>
    </message>
    <message>
        <source>The linetype %1 is neither in the standards file nor in a linetype file.</source>
        <translation>Der Linientyp %1 ist weder in der Standarddatei noch in einer Linientypdatei enthalten.</translation>
    </message>
</context>
<context>
    <name>CKtLineStylePluginImpl</name>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Dashes</source>
        <translation>Striche</translation>
    </message>
    <message>
        <source>Pattern Length</source>
        <translation>Musterlänge</translation>
    </message>
    <message>
        <source>Line Styles</source>
        <translation>Linientypen</translation>
    </message>
    <message>
        <source>Verifies that names and properties of line style in a drawing match those in an associated standards file.</source>
        <translation>Prüft, ob Namen und Eigenschaften der Linientypen einer Zeichnung mit denen einer zugeordneten Standarddatei übereinstimmen.</translation>
    </message>
    <message>
        <source>A layer&apos;s linetype cannot be %1: layers %2 now use Continuous.</source>
        <translation>Der Linientyp eines Layers kann nicht %1 sein: Die Layer %2 verwenden jetzt Continuous.</translation>
    </message>
</context>
<context>
    <name>CKtMissingStandardsFileDlg</name>
    <message>
        <source>One or more standards files associated with the current drawing could not be located.</source>
        <translation>Eine oder mehrere der aktuellen Zeichnung zugeordnete Standarddateien wurden nicht gefunden.</translation>
    </message>
    <message>
        <source>Open the standards files page now</source>
        <translation>Die Seite der Standarddateien jetzt öffnen</translation>
    </message>
</context>
<context>
    <name>CKtNoDwgCategoriesSelectedDlg</name>
    <message>
        <source>Currently no drawing category is checked.</source>
        <translation>Zurzeit ist keine Zeichnungskategorie ausgewählt.</translation>
    </message>
    <message>
        <source>Open the drawing categories page now</source>
        <translation>Die Seite der Zeichnungskategorien jetzt öffnen</translation>
    </message>
</context>
<context>
    <name>CKtNoStandardsFileDlg</name>
    <message>
        <source>The current drawing has no associated standards file.</source>
        <translation>Der aktuellen Zeichnung ist keine Standarddatei zugeordnet.</translation>
    </message>
    <message>
        <source>Open the standards files page now</source>
        <translation>Die Seite der Standarddateien jetzt öffnen</translation>
    </message>
</context>
<context>
    <name>CKtStandardViolationMessage</name>
    <message>
        <source>Standard Violation</source>
        <translation>Standardverletzung</translation>
    </message>
    <message>
        <source>Standard violation: the previous operation created an object that is not in accordance with standards.</source>
        <translation>Standardverletzung: Der letzte Vorgang hat ein Objekt erzeugt, das nicht den Standards entspricht.</translation>
    </message>
    <message>
        <source>Run standards verification</source>
        <translation>Standards überprüfen</translation>
    </message>
    <message>
        <source>Keep object unchanged</source>
        <translation>Objekt unverändert lassen</translation>
    </message>
</context>
<context>
    <name>CKtStandardsPluginImpl</name>
    <message>
        <source>Layer</source>
        <translation>Layer</translation>
    </message>
    <message>
        <source>%1 name is non-standard.</source>
        <translation>%1-Name entspricht nicht dem Standard.</translation>
    </message>
    <message>
        <source>%1 properties are non-standard.</source>
        <translation>%1-Eigenschaften entsprechen nicht dem Standard.</translation>
    </message>
    <message>
        <source>The standards file %1 cannot be read.</source>
        <translation>Die Standarddatei %1 kann nicht gelesen werden.</translation>
    </message>
    <message>
        <source>TextStyle</source>
        <translation>Textstil</translation>
    </message>
    <message>
        <source>DimensionStyle</source>
        <translation>Bemaßungsstil</translation>
    </message>
    <message>
        <source>LineStyle</source>
        <translation>Linientyp</translation>
    </message>
    <message>
        <source>The fix has no standard values to apply.</source>
        <translation>Die Korrektur enthält keine Standardwerte, die angewendet werden könnten.</translation>
    </message>
    <message>
        <source>The fix names no standards record.</source>
        <translation>Die Korrektur nennt keinen Standardeintrag.</translation>
    </message>
    <message>
        <source>The record is no longer in the drawing.</source>
        <translation>Der Eintrag ist nicht mehr in der Zeichnung vorhanden.</translation>
    </message>
    <message>
        <source>The fix did not change the drawing.</source>
        <translation>Die Korrektur hat die Zeichnung nicht geändert.</translation>
    </message>
    <message>
        <source>The old record is still in the drawing.</source>
        <translation>Der alte Eintrag ist noch in der Zeichnung vorhanden.</translation>
    </message>
    <message>
        <source>The record still differs from the standards after the fix.</source>
        <translation>Der Eintrag weicht nach der Korrektur noch immer von den Standards ab.</translation>
    </message>
    <message>
        <source>%1: the %2 records &quot;%3&quot; and &quot;%4&quot; differ only in letter case; the check compares with &quot;%3&quot;, a fix takes the one chosen.</source>
        <translation>%1: Die %2-Datensätze &quot;%3&quot; und &quot;%4&quot; unterscheiden sich nur in der Groß-/Kleinschreibung; die Prüfung vergleicht mit &quot;%3&quot;, eine Korrektur übernimmt den gewählten.</translation>
    </message>
    <message>
        <source>The drawing&apos;s table cannot be changed.</source>
        <translation>Die Tabelle der Zeichnung kann nicht geändert werden.</translation>
    </message>
    <message>
        <source>The standards file %1 no longer has %2.</source>
        <translation>Die Standarddatei %1 enthält %2 nicht mehr.</translation>
    </message>
    <message>
        <source>The check cannot apply the standard.</source>
        <translation>Die Prüfung kann den Standard nicht anwenden.</translation>
    </message>
    <message>
        <source>The standards record could not be copied into the drawing.</source>
        <translation>Der Standarddatensatz konnte nicht in die Zeichnung kopiert werden.</translation>
    </message>
    <message numerus="yes">
        <source>%n objects still use the old record.</source>
        <translation>
            <numerusform>%n Objekt verwendet noch den alten Eintrag.</numerusform>
            <numerusform>%n Objekte verwenden noch den alten Eintrag.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CKtStdsManagerImpl</name>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>Standard violation: %1 &quot;%2&quot;: %3</source>
        <translation>Standardverletzung: %1 „%2“: %3</translation>
    </message>
    <message>
        <source>%1 The check goes on without it.</source>
        <translation>%1 Die Prüfung wird ohne sie fortgesetzt.</translation>
    </message>
    <message>
        <source>No standards file could be read: nothing was checked.</source>
        <translation>Keine Standarddatei konnte gelesen werden: Es wurde nichts geprüft.</translation>
    </message>
    <message>
        <source>The rules of the check file %1 are not applied until it is mended.</source>
        <translation>Die Regeln der Prüfdatei %1 werden nicht angewendet, bis sie berichtigt ist.</translation>
    </message>
    <message>
        <source>Recommended: %1 from %2, by the office rule %3 (%4).</source>
        <translation>Empfohlen: %1 aus %2, nach der Büroregel %3 (%4).</translation>
    </message>
    <message>
        <source>Recommended: %1 from %2.</source>
        <translation>Empfohlen: %1 aus %2.</translation>
    </message>
</context>
<context>
    <name>CKtTextStylePluginImpl</name>
    <message>
        <source>Text Styles</source>
        <translation>Textstile</translation>
    </message>
    <message>
        <source>Verifies that names and properties of text styles in a drawing match those in an associated standards file.</source>
        <translation>Prüft, ob Namen und Eigenschaften der Textstile einer Zeichnung mit denen einer zugeordneten Standarddatei übereinstimmen.</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>Schrift</translation>
    </message>
    <message>
        <source>BigFont</source>
        <translation>Große Schrift</translation>
    </message>
    <message>
        <source>Text Height</source>
        <translation>Texthöhe</translation>
    </message>
    <message>
        <source>Upside Down</source>
        <translation>Kopfüber</translation>
    </message>
    <message>
        <source>Vertical</source>
        <translation>Vertikal</translation>
    </message>
    <message>
        <source>Backwards</source>
        <translation>Rückwärts</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>Breitenfaktor</translation>
    </message>
    <message>
        <source>Oblique Angle</source>
        <translation>Neigungswinkel</translation>
    </message>
    <message>
        <source>Font Style</source>
        <translation>Schriftschnitt</translation>
    </message>
    <message>
        <source>Annotative</source>
        <translation>Beschriftend</translation>
    </message>
    <message>
        <source>Match orientation to sheet</source>
        <translation>Ausrichtung an Layout anpassen</translation>
    </message>
</context>
<context>
    <name>CKtVerfiyCompleteMessage</name>
    <message>
        <source>Verification Summary</source>
        <translation>Zusammenfassung der Überprüfung</translation>
    </message>
    <message>
        <source>Drawing verification is complete.</source>
        <translation>Die Zeichnung ist überprüft.</translation>
    </message>
    <message>
        <source>Summary:</source>
        <translation>Zusammenfassung:</translation>
    </message>
    <message>
        <source>Standards violations:</source>
        <translation>Standardverletzungen:</translation>
    </message>
    <message>
        <source>&lt;&lt;number&gt;&gt;</source>
        <translation>&lt;&lt;number&gt;&gt;</translation>
    </message>
    <message>
        <source>Fixed automatically:</source>
        <translation>Automatisch korrigiert:</translation>
    </message>
    <message>
        <source>Fixed manually:</source>
        <translation>Manuell korrigiert:</translation>
    </message>
    <message>
        <source>Ignored in current verification:</source>
        <translation>In dieser Überprüfung ignoriert:</translation>
    </message>
    <message>
        <source>Not read, so left out of this check:</source>
        <translation>Nicht gelesen, daher in dieser Prüfung ausgelassen:</translation>
    </message>
</context>
<context>
    <name>CKtVerifyStandards</name>
    <message>
        <source>Verify Standards</source>
        <translation>Standards überprüfen</translation>
    </message>
    <message>
        <source>Standard violation:</source>
        <translation>Standardverletzung:</translation>
    </message>
    <message>
        <source>&lt;&lt;Object&gt;&gt;:</source>
        <translation>&lt;&lt;Object&gt;&gt;:</translation>
    </message>
    <message>
        <source>&lt;&lt;ObjectName&gt;&gt;</source>
        <translation>&lt;&lt;ObjectName&gt;&gt;</translation>
    </message>
    <message>
        <source>&lt;&lt;ProblemDescription&gt;&gt;</source>
        <translation>&lt;&lt;ProblemDescription&gt;&gt;</translation>
    </message>
    <message>
        <source>Replace with:</source>
        <translation>Ersetzen durch:</translation>
    </message>
    <message>
        <source>Preview of changes</source>
        <translation>Vorschau der Änderungen</translation>
    </message>
    <message>
        <source>Ignore this standards violation</source>
        <translation>Diese Standardverletzung ignorieren</translation>
    </message>
    <message>
        <source>Ignored by:</source>
        <translation>Ignoriert von:</translation>
    </message>
    <message>
        <source>&lt;&lt;OS login name&gt;&gt;</source>
        <translation>&lt;&lt;OS login name&gt;&gt;</translation>
    </message>
    <message>
        <source>Options...</source>
        <translation>Optionen...</translation>
    </message>
    <message>
        <source>Fix</source>
        <translation>Korrigieren</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Weiter</translation>
    </message>
    <message>
        <source>Object Name</source>
        <translation>Objektname</translation>
    </message>
    <message>
        <source>Standards File</source>
        <translation>Standarddatei</translation>
    </message>
    <message>
        <source>Property</source>
        <translation>Eigenschaft</translation>
    </message>
    <message>
        <source>Current Value</source>
        <translation>Aktueller Wert</translation>
    </message>
    <message>
        <source>Standard Value</source>
        <translation>Standardwert</translation>
    </message>
    <message>
        <source>There are no standards files associated with the current drawing.</source>
        <translation>Der aktuellen Zeichnung sind keine Standarddateien zugeordnet.</translation>
    </message>
    <message>
        <source>The ignore mark could not be written: %1</source>
        <translation>Die Ignorieren-Markierung konnte nicht geschrieben werden: %1</translation>
    </message>
    <message>
        <source>the object no longer exists in the drawing</source>
        <translation>das Objekt ist nicht mehr in der Zeichnung vorhanden</translation>
    </message>
    <message>
        <source>VerifyStandards command cannot continue due to changes done under standards files list or drawing categories to be verified. Restart command to verify drawing using new standards settings.</source>
        <translation>Der Befehl VERIFYSTANDARDS kann nicht fortgesetzt werden, weil die Liste der Standarddateien oder die zu prüfenden Zeichnungskategorien geändert wurden. Starten Sie den Befehl erneut, um die Zeichnung mit den neuen Standardeinstellungen zu prüfen.</translation>
    </message>
    <message>
        <source>The fix did not take.</source>
        <translation>Die Korrektur wurde nicht wirksam.</translation>
    </message>
    <message>
        <source>The fix did not take: %1</source>
        <translation>Die Korrektur wurde nicht wirksam: %1</translation>
    </message>
    <message>
        <source>another program keeps an object of another kind under that name</source>
        <translation>ein anderes Programm führt unter diesem Namen ein Objekt anderer Art</translation>
    </message>
    <message>
        <source>The office rule %1 (%2) names %3, which none of the standards files has.</source>
        <translation>Die Büroregel %1 (%2) nennt %3, das keine der Standarddateien enthält.</translation>
    </message>
    <message>
        <source>Recommended by the office rule %1 (%2).</source>
        <translation>Empfohlen nach der Büroregel %1 (%2).</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 von %2</translation>
    </message>
    <message>
        <source>No violations are left. Close ends the verification.</source>
        <translation>Es sind keine Standardverletzungen übrig. Schließen beendet die Prüfung.</translation>
    </message>
    <message>
        <source>Only ignored violations are left. Close ends the verification.</source>
        <translation>Es sind nur ignorierte Standardverletzungen übrig. Schließen beendet die Prüfung.</translation>
    </message>
    <message>
        <source>Violations left: %1. Next walks them again; Close ends the verification.</source>
        <translation>Übrige Standardverletzungen: %1. Weiter zeigt sie noch einmal; Schließen beendet die Prüfung.</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Standards verification of %1: %2 found, %3 fixed automatically, %4 fixed manually, %5 ignored, %6 left.</source>
        <translation>Standardprüfung von %1: %2 gefunden, %3 automatisch korrigiert, %4 manuell korrigiert, %5 ignoriert, %6 übrig.</translation>
    </message>
    <message>
        <source>This drawing is read-only: %1.</source>
        <translation>Diese Zeichnung ist schreibgeschützt: %1.</translation>
    </message>
    <message>
        <source>%1 is read-only: its violations are shown, none is fixed or ignored (%2).</source>
        <translation>%1 ist schreibgeschützt: Ihre Verstöße werden angezeigt, keiner wird korrigiert oder ignoriert (%2).</translation>
    </message>
</context>
</TS>
