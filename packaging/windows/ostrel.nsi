; The Windows installer: the programs from dist/ (makensis -DDIST=... -DVERSION=... -DOUTFILE=...).
; The store lives in a data folder of its own (ProgramData\Ostrel) where the programs start; the
; uninstaller leaves the store there.
;   Silent:  Ostrel-setup.exe /S [/PASSWORDFILE=FILE] [/D=FOLDER]
;   FILE holds the administrator password for a new store on its first line; without it a silent
;   install makes no store, and ostrel-setup init makes one later.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "x64.nsh"

!ifndef VERSION
  !define VERSION "0"
!endif

Name "Ostrel ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Ostrel"
InstallDirRegKey HKLM "Software\Ostrel" "InstallDir"
RequestExecutionLevel admin
BrandingText "Ostrel ${VERSION}"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Ostrel"

Var DataDir

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
  SetShellVarContext all
  StrCpy $DataDir "$APPDATA\Ostrel"
FunctionEnd

Function un.onInit
  SetShellVarContext all
  StrCpy $DataDir "$APPDATA\Ostrel"
FunctionEnd

; Only the system, the administrators and the PC's own users may use the data folder (it holds the
; password hash and everybody's hours); network and guest accounts get nothing, and nothing is inherited.
Function LockDataFolder
  System::Call 'advapi32::ConvertStringSecurityDescriptorToSecurityDescriptorW(w "D:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1301bf;;;BU)", i 1, *p .r1, p 0) i .r0'
  ${If} $0 == 0
    DetailPrint "The data folder's permissions could not be prepared."
    Abort
  ${EndIf}
  System::Call 'advapi32::GetSecurityDescriptorDacl(p r1, *i .r2, *p .r3, *i .r4) i .r0'
  ; SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION
  System::Call 'advapi32::SetNamedSecurityInfoW(w "$DataDir", i 1, i 0x80000004, p 0, p 0, p r3, p 0) i .r0'
  System::Call 'kernel32::LocalFree(p r1)'
  ${If} $0 != 0
    DetailPrint "The data folder's permissions could not be set (error $0)."
    Abort
  ${EndIf}
FunctionEnd

Section "Ostrel"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File "${DIST}\Ostrel.exe"
  File "${DIST}\OstrelAdmin.exe"
  File "${DIST}\ostrel-setup.exe"
  File "${DIST}\libpq.dll"
  File "${DIST}\ostrel.chm"
  File "${DIST}\ostrel_admin.chm"
  File "${DIST}\level1"
  File "${DIST}\level2"
  File "${DIST}\level3"
  File "${DIST}\level4"
  File "${DIST}\level5"
  File "${DIST}\level6"
  File "${DIST}\level7"
  File "${DIST}\level8"
  SetOutPath "$INSTDIR\zoneinfo"
  File /r "${DIST}\zoneinfo\*"

  ; The programs read the help files and the level pictures from the folder they start in.
  CreateDirectory "$DataDir"
  Call LockDataFolder
  CopyFiles /SILENT "$INSTDIR\ostrel.chm" "$DataDir"
  CopyFiles /SILENT "$INSTDIR\ostrel_admin.chm" "$DataDir"
  CopyFiles /SILENT "$INSTDIR\level?" "$DataDir"

  ${IfNot} ${FileExists} "$DataDir\staff.db"
  ${AndIfNot} ${FileExists} "$DataDir\store.conf"
    Call MakeStore
  ${EndIf}

  SetOutPath "$DataDir"
  CreateDirectory "$SMPROGRAMS\Ostrel"
  CreateShortCut "$SMPROGRAMS\Ostrel\Ostrel.lnk" "$INSTDIR\Ostrel.exe" "" "$INSTDIR\Ostrel.exe" 0
  CreateShortCut "$SMPROGRAMS\Ostrel\Ostrel Admin.lnk" "$INSTDIR\OstrelAdmin.exe" "" "$INSTDIR\OstrelAdmin.exe" 0
  SetOutPath "$INSTDIR"

  WriteRegStr HKLM "Software\Ostrel" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "Software\Ostrel" "DataDir" "$DataDir"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Ostrel"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Ostrel"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; A new store in the data folder. The setup tool asks for the administrator password itself, twice and
; without echo, in its console window; a silent install reads it from the file /PASSWORDFILE names.
Function MakeStore
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/PASSWORDFILE=" $1
  ${If} ${Errors}
    ${If} ${Silent}
      DetailPrint "No store made: run ostrel-setup init in $DataDir."
      Return
    ${EndIf}
    MessageBox MB_OK|MB_ICONINFORMATION "A new store is made in $DataDir.$\r$\nType the administrator password for the console in the window that opens next."
    ExecWait '"$INSTDIR\ostrel-setup.exe" init --db "$DataDir\staff.db"' $2
  ${Else}
    ExecWait '"$SYSDIR\cmd.exe" /d /c ""$INSTDIR\ostrel-setup.exe" init --db "$DataDir\staff.db" --password-stdin < "$1""' $2
  ${EndIf}
  ${If} $2 != 0
    DetailPrint "ostrel-setup init ended with status $2: no store was made."
    ${IfNot} ${Silent}
      MessageBox MB_OK|MB_ICONEXCLAMATION "No store was made (ostrel-setup init ended with status $2).$\r$\nRun ostrel-setup init in $DataDir before the programs."
    ${EndIf}
  ${EndIf}
FunctionEnd

; The store (staff.db, its -wal and -shm, store.conf) and the data folder with it stay.
Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\Ostrel\Ostrel.lnk"
  Delete "$SMPROGRAMS\Ostrel\Ostrel Admin.lnk"
  RMDir "$SMPROGRAMS\Ostrel"
  Delete "$DataDir\ostrel.chm"
  Delete "$DataDir\ostrel_admin.chm"
  Delete "$DataDir\level?"
  Delete "$INSTDIR\Ostrel.exe"
  Delete "$INSTDIR\OstrelAdmin.exe"
  Delete "$INSTDIR\ostrel-setup.exe"
  Delete "$INSTDIR\libpq.dll"
  Delete "$INSTDIR\ostrel.chm"
  Delete "$INSTDIR\ostrel_admin.chm"
  Delete "$INSTDIR\level?"
  RMDir /r "$INSTDIR\zoneinfo"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "Software\Ostrel"
SectionEnd
