(* The Zel01900 fiscal-printer driver for Delphi and Lazarus (Free Pascal)
  hosts, through its plain C interface (zel01900_c.h).

  The driver library is Zel01900.dll on Windows and libzel01900.so on Linux.
  Its entry points are stdcall on 32-bit Windows, as fiscal-printer DLLs
  are, and cdecl elsewhere.

  A request is UTF-8 JSON in the encoding of `ecf run`: one step
  {"call": "AbreCupom", "args": [...]}, a list of steps, or
  {"steps": [...], "answers": [true, false]}. The answer is UTF-8 JSON: one
  line per step {"step", "call", "result", "args", "dialogs"}, or
  {"error": "..."} for a request that cannot run. `ecf help OPERATION`
  documents each operation's arguments.

  Calls are serialised inside the driver: there is one printer, and a call
  made while another thread's call runs waits for it.

    var
      Code: Integer;
      Answer: UTF8String;
    begin
      Answer := ZelRun('{"call": "Nr_Cupom", "args": ["", "002"]}', Code);
      if Code <> ZEL_OK then ...
    end; *)
unit Zel01900;

{$IFDEF FPC}
  {$MODE DELPHI}
{$ENDIF}

interface

const
{$IFDEF MSWINDOWS}
  ZelLibrary = 'Zel01900.dll';
{$ELSE}
  {$IFDEF DARWIN}
  ZelLibrary = 'libzel01900.dylib';
  {$ELSE}
  ZelLibrary = 'libzel01900.so';
  {$ENDIF}
{$ENDIF}

  { Return codes of Zel_Run. }
  ZEL_OK = 0;                { every step ran; see each line's "result" }
  ZEL_STEP_RAISED = 1;       { every step ran, and at least one raised an
                               exception (the line's "exception") }
  ZEL_BAD_REQUEST = -1;      { not JSON, malformed, or an argument of the
                               wrong count or kind: nothing ran }
  ZEL_UNKNOWN_OPERATION = -2; { a step names no operation: nothing ran }
  ZEL_TOO_LARGE = -3;        { a null request, or one larger than 1 MiB or
                               nested deeper than 64 levels: nothing ran }
  ZEL_FAILED = -4;           { a failure inside the driver stopped the
                               request; "steps" holds the lines that ran }

  { Kinds of the operator's dialogs. }
  ZEL_DIALOG_INFORMATION = 0;
  ZEL_DIALOG_WARNING = 1;
  ZEL_DIALOG_ERROR = 3;

type
  { The operator's dialog: Text (UTF-8) to show; Kind one of the
    ZEL_DIALOG_ kinds; Question nonzero for a yes/no question, answered by
    the result (nonzero yes, 0 no); a notice's result is not used. Context is
    what the host registered with the handler. Called on the thread that
    called Zel_Run, inside that call. }
  TZelDialogHandler = function(Context: Pointer; Text: PAnsiChar; Kind: Integer;
    Question: Integer): Integer; {$IFDEF WIN32}stdcall{$ELSE}cdecl{$ENDIF};

{ Runs Request (UTF-8 JSON, NUL-terminated) and sets Answer^ to the answer
  (UTF-8 JSON), which the caller releases with Zel_Free. Answer may be nil
  when the caller wants only the code. Returns one of the ZEL_ codes. }
function Zel_Run(Request: PAnsiChar; Answer: PPAnsiChar): Integer;
  {$IFDEF WIN32}stdcall{$ELSE}cdecl{$ENDIF}; external ZelLibrary name 'Zel_Run';

{ Releases an answer of Zel_Run. nil is allowed. }
procedure Zel_Free(Answer: PAnsiChar);
  {$IFDEF WIN32}stdcall{$ELSE}cdecl{$ENDIF}; external ZelLibrary name 'Zel_Free';

{ Registers the host's dialog handler (nil removes it). Without a handler
  every question is answered no; either way every dialog is reported in the
  step's "dialogs". }
procedure Zel_SetDialogHandler(Handler: TZelDialogHandler; Context: Pointer);
  {$IFDEF WIN32}stdcall{$ELSE}cdecl{$ENDIF}; external ZelLibrary name 'Zel_SetDialogHandler';

{ The driver's version, 'MAJOR.MINOR.PATCH' (static text, not released). }
function Zel_Version: PAnsiChar;
  {$IFDEF WIN32}stdcall{$ELSE}cdecl{$ENDIF}; external ZelLibrary name 'Zel_Version';

{ Runs Request and returns the answer as UTF-8 text, the driver's copy
  released; Code receives the ZEL_ code. }
function ZelRun(const Request: UTF8String; out Code: Integer): UTF8String;

implementation

function ZelRun(const Request: UTF8String; out Code: Integer): UTF8String;
var
  Answer: PAnsiChar;
  Size: Integer;
begin
  Result := '';
  Answer := nil;
  Code := Zel_Run(PAnsiChar(Request), @Answer);
  if Answer = nil then
    Exit;
  try
    Size := 0;
    while Answer[Size] <> #0 do
      Inc(Size);
    { The bytes as they are: a conversion through the ANSI code page would
      lose what it cannot spell. }
    SetLength(Result, Size);
    if Size > 0 then
      Move(Answer^, Result[1], Size);
  finally
    Zel_Free(Answer);
  end;
end;

end.
