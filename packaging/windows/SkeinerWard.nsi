; The per-user installer of SkeinerWard, built on Debian with makensis. The build passes VERSION,
; VERSION4 (four numbers), COPYRIGHT_YEAR, PROGRAM (SkeinerWard.exe), FEED (skein-feed.exe),
; REPORT (skein-report.exe), README, ICON and OUTFILE.
;
; The program keeps its settings file beside its executable, so it goes into the user's own
; programs folder, which the user can write to; no administrator rights are asked for. The
; uninstaller removes only what the installer wrote: the log tree, wherever the settings put it
; (even below the program's folder), is never touched, and the settings file stays unless the
; user asks for it to go (the component on the uninstaller's page, or /REMOVESETTINGS).

Unicode true
Target amd64-unicode
RequestExecutionLevel user
SetCompressor /SOLID lzma
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include WinMessages.nsh

!define PRODUCT "SkeinerWard"
!define SETTINGS "Skeinward.prefs"
!define WINDOW_CLASS "SkeinerWardMainWindow"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
; The Start-menu folder; the entries of the tools open a command prompt (see below).
!define MENU "$SMPROGRAMS\${PRODUCT}"
!define REPORT_ENTRY "skein-report (command prompt).lnk"
!define FEED_ENTRY "skein-feed (command prompt).lnk"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION4}"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} Setup"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${U+00A9} ${COPYRIGHT_YEAR} ${PRODUCT}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_FINISHPAGE_RUN "$INSTDIR\SkeinerWard.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start ${PRODUCT} now"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\ReadMe.txt"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED

!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; A running copy holds its executable open and has records in its buffers: it is asked to close
; the way its close button does (settings saved, every line written out) and given time to do so.
!macro CloseRunningProgram un
Function ${un}CloseRunningProgram
  StrCpy $1 0
  ${Do}
    FindWindow $0 "${WINDOW_CLASS}"
    ${If} $0 == 0
      Return
    ${EndIf}
    ${If} $1 == 0
      DetailPrint "Closing the running ${PRODUCT}"
    ${EndIf}
    SendMessage $0 ${WM_CLOSE} 0 0 /TIMEOUT=5000
    Sleep 250
    IntOp $1 $1 + 1
    ${If} $1 >= 80
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
          "${PRODUCT} is still running. Close it, then choose Retry." /SD IDCANCEL IDRETRY +2
      Abort "${PRODUCT} is still running."
      StrCpy $1 0
    ${EndIf}
  ${Loop}
FunctionEnd
!macroend
!insertmacro CloseRunningProgram ""
!insertmacro CloseRunningProgram "un."

Section "${PRODUCT}, its tools and their Start-menu entries" SectionProgram
  SectionIn RO
  SetShellVarContext current
  Call CloseRunningProgram
  SetOutPath "$INSTDIR"
  File "/oname=SkeinerWard.exe" "${PROGRAM}"
  File "/oname=skein-report.exe" "${REPORT}"
  File "/oname=skein-feed.exe" "${FEED}"
  File "/oname=ReadMe.txt" "${README}"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  ; Versions before the tools had one entry at the top of the menu; the folder replaces it.
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  CreateDirectory "${MENU}"
  ; Started from the menu, the program's start directory is its own folder.
  CreateShortcut "${MENU}\${PRODUCT}.lnk" "$INSTDIR\SkeinerWard.exe" "" \
      "$INSTDIR\SkeinerWard.exe" 0 SW_SHOWNORMAL "" \
      "Keeps an hour-by-hour log of the published records"
  CreateShortcut "${MENU}\${PRODUCT} ReadMe.lnk" "$INSTDIR\ReadMe.txt"
  ; The tools are console programs: opened on their own they would flash a window and close.
  ; Their entries open a command prompt that shows the tool's usage and finds the tools by name,
  ; in Documents, where the page skein-report writes is then found again (the program's folder
  ; lies in the hidden AppData).
  SetOutPath "$DOCUMENTS"
  CreateShortcut "${MENU}\${REPORT_ENTRY}" "$SYSDIR\cmd.exe" \
      "/k path $INSTDIR;%PATH%& skein-report --help" "$INSTDIR\skein-report.exe" 0 \
      SW_SHOWNORMAL "" "Writes the log tree as one HTML page, e.g. skein-report D:\logs"
  CreateShortcut "${MENU}\${FEED_ENTRY}" "$SYSDIR\cmd.exe" \
      "/k path $INSTDIR;%PATH%& skein-feed --help" "$INSTDIR\skein-feed.exe" 0 \
      SW_SHOWNORMAL "" "Publishes sample records for SkeinerWard to log, to try it out"
  SetOutPath "$INSTDIR"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\SkeinerWard.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/M=*.exe /S=0K /G=0" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

; Started at every logon, so the log has no gap after a restart.
Section "Start ${PRODUCT} when I log on" SectionStartup
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  CreateShortcut "$SMSTARTUP\${PRODUCT}.lnk" "$INSTDIR\SkeinerWard.exe" "" \
      "$INSTDIR\SkeinerWard.exe" 0
SectionEnd

Section "un.${PRODUCT}, its tools, its shortcuts and its entries" UnSectionProgram
  SectionIn RO
  SetShellVarContext current
  Call un.CloseRunningProgram
  Delete "${MENU}\${PRODUCT}.lnk"
  Delete "${MENU}\${PRODUCT} ReadMe.lnk"
  Delete "${MENU}\${REPORT_ENTRY}"
  Delete "${MENU}\${FEED_ENTRY}"
  ; Not /r: whatever the user put into the folder stays, and the folder with it.
  RMDir "${MENU}"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$SMSTARTUP\${PRODUCT}.lnk"
  Delete "$INSTDIR\SkeinerWard.exe"
  Delete "$INSTDIR\skein-report.exe"
  Delete "$INSTDIR\skein-feed.exe"
  Delete "$INSTDIR\ReadMe.txt"
  Delete "$INSTDIR\Uninstall.exe"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd

Section /o "un.The settings file (base directory and last record)" UnSectionSettings
  Delete "$INSTDIR\${SETTINGS}"
  ; What an interrupted save left beside it.
  Delete "$INSTDIR\${SETTINGS}.*"
SectionEnd

; Not /r: a log tree that the settings put below the program's folder stays, and so does the folder.
Section "-un.Folder"
  RMDir "$INSTDIR"
SectionEnd

Function un.onInit
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/REMOVESETTINGS" $1
  ${IfNot} ${Errors}
    SectionGetFlags ${UnSectionSettings} $2
    IntOp $2 $2 | ${SF_SELECTED}
    SectionSetFlags ${UnSectionSettings} $2
  ${EndIf}
FunctionEnd
