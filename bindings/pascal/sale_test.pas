{ A till's first sale through the Pascal unit, against the simulated
  printer: the till start, the four configuration loads, a sale of two items
  paid by cash, then the product report, whose question the host's dialog
  handler answers. Checks the answers, the dialogs and the paper tape, and
  ends with exit status 1 on any failure.

    sale_test TESTDATA_DIR

  The driver's folders come from the environment (ZEL_SYSTEM_DIR with its
  IBMFI32.INI, ZEL_HOST_DIR); the printer prints its paper tape to
  ZEL_HOST_DIR/bobina.txt. ZEL01900_VERSION, when set, is the version the
  driver must report. }
program sale_test;

{$MODE DELPHI}
{$H+}
{$CODEPAGE UTF8}

uses
  SysUtils, Classes, fpjson, jsonparser, Zel01900;

const
  ReportQuestion: UTF8String = 'Confirma impressão do Relatório de Produtos?';
  SeenMagic = $5A454C;

type
  { What the operator saw, and the answer to give; the handler finds it
    through the context registered with it. }
  TSeen = record
    Magic: Integer;
    Answer: Integer;
    Count: Integer;
    Text: UTF8String;
    Kind: Integer;
    Question: Integer;
  end;
  PSeen = ^TSeen;

var
  Failures: Integer = 0;
  TestData: string;
  Seen: TSeen;

procedure Check(Condition: Boolean; const What: UTF8String);
begin
  if not Condition then
  begin
    Inc(Failures);
    WriteLn('FAIL: ', What);
  end;
end;

function Remember(Context: Pointer; Text: PAnsiChar; Kind: Integer; Question: Integer): Integer;
  {$IFDEF WIN32}stdcall{$ELSE}cdecl{$ENDIF};
var
  Into: PSeen;
  Size: Integer;
begin
  Into := PSeen(Context);
  Result := 0;
  if (Into = nil) or (Into^.Magic <> SeenMagic) then
  begin
    Inc(Failures);
    WriteLn('FAIL: the handler did not get its context back');
    Exit;
  end;
  Inc(Into^.Count);
  Size := 0;
  while Text[Size] <> #0 do
    Inc(Size);
  SetLength(Into^.Text, Size);
  if Size > 0 then
    Move(Text^, Into^.Text[1], Size);
  Into^.Kind := Kind;
  Into^.Question := Question;
  Result := Into^.Answer;
end;

{ A file's bytes, as they are. }
function ReadBytes(const Path: string): UTF8String;
var
  Stream: TFileStream;
begin
  Result := '';
  if not FileExists(Path) then
    Exit;
  Stream := TFileStream.Create(Path, fmOpenRead or fmShareDenyNone);
  try
    SetLength(Result, Stream.Size);
    if Stream.Size > 0 then
      Stream.ReadBuffer(Result[1], Stream.Size);
  finally
    Stream.Free;
  end;
end;

function Tape: UTF8String;
begin
  Result := ReadBytes(IncludeTrailingPathDelimiter(GetEnvironmentVariable('ZEL_HOST_DIR')) +
    'bobina.txt');
end;

{ Whether Text holds Line as a whole line (line ends LF or CR LF). }
function HasLine(const Text, Line: UTF8String): Boolean;
var
  Plain: UTF8String;
begin
  Plain := StringReplace(Text, #13, '', [rfReplaceAll]);
  Result := Pos(#10 + Line + #10, #10 + Plain + #10) > 0;
end;

function Run(const Request: UTF8String; out Code: Integer): TJSONData;
var
  Answer: UTF8String;
begin
  Answer := ZelRun(Request, Code);
  Result := GetJSON(Answer);
end;

function Spaces(Count: Integer): UTF8String;
begin
  Result := StringOfChar(' ', Count);
end;

procedure CheckVersion;
var
  Expected: string;
begin
  Expected := GetEnvironmentVariable('ZEL01900_VERSION');
  Check(Length(AnsiString(Zel_Version)) >= 5, 'the version is MAJOR.MINOR.PATCH');
  if Expected <> '' then
    Check(AnsiString(Zel_Version) = Expected, 'version ' + AnsiString(Zel_Version) +
      ', expected ' + Expected);
end;

procedure CheckRequestsThatCannotRun;
const
  Requests: array[0..2] of UTF8String = ('{not json',
    '{"call": "NoSuchOperation", "args": []}',
    '[{"call": "FormataCNPJ", "args": ["1"]}, {"call": "VendaItem", "args": []}]');
  Codes: array[0..2] of Integer = (ZEL_BAD_REQUEST, ZEL_UNKNOWN_OPERATION, ZEL_BAD_REQUEST);
  Errors: array[0..2] of UTF8String = ('not valid JSON', 'NoSuchOperation', 'VendaItem');
var
  I, Code: Integer;
  Answer: TJSONData;
  Before: UTF8String;
begin
  Before := Tape;
  for I := Low(Requests) to High(Requests) do
  begin
    Answer := Run(Requests[I], Code);
    try
      Check(Code = Codes[I], Format('%s: code %d, expected %d', [Requests[I], Code, Codes[I]]));
      Check((Answer.FindPath('error') <> nil) and
        (Pos(Errors[I], Answer.FindPath('error').AsString) > 0), Requests[I] + ': ' + Answer.AsJSON);
    finally
      Answer.Free;
    end;
  end;
  Check(Zel_Run('{}', nil) = ZEL_BAD_REQUEST, 'the answer may be left out');
  Check(Tape = Before, 'a request that cannot run prints nothing');
end;

procedure CheckSale;
const
  Calls: array[0..8] of string = ('StartImpFiscal', 'Carrega_Dados_Impressora',
    'CarregaTotalizador', 'CarregaAliquota', 'CarregaRecebimento', 'AbreCupom', 'VendaItem',
    'VendaItem', 'FechaCupom');
  { The three table loads answer nothing; every other step says it went
    through. }
  Answers: array[0..8] of Boolean = (True, True, False, False, False, True, True, True, True);
var
  Code, I: Integer;
  Answer: TJSONData;
  Line: TJSONData;
  Printed: UTF8String;
begin
  Seen.Answer := 1;
  Seen.Count := 0;
  Zel_SetDialogHandler(@Remember, @Seen);
  Answer := Run(ReadBytes(TestData + 'sale.json'), Code);
  try
    Check(Code = ZEL_OK, 'the sale: code ' + IntToStr(Code) + ' ' + Answer.AsJSON);
    Check((Answer.JSONType = jtArray) and (Answer.Count = Length(Calls)),
      'one line per step of the sale');
    if (Answer.JSONType = jtArray) and (Answer.Count = Length(Calls)) then
      for I := 0 to High(Calls) do
      begin
        Line := Answer.Items[I];
        Check(Line.FindPath('call').AsString = Calls[I], 'step ' + IntToStr(I + 1) + ' is ' +
          Calls[I]);
        Check(Line.FindPath('step').AsInteger = I + 1, Calls[I] + ': its number');
        Check(Line.FindPath('exception') = nil, Calls[I] + ' raised: ' + Line.AsJSON);
        Check(Line.FindPath('dialogs').Count = 0, Calls[I] + ' showed a dialog: ' + Line.AsJSON);
        if Answers[I] then
          Check((Line.FindPath('result').JSONType = jtBoolean) and
            Line.FindPath('result').AsBoolean, Calls[I] + ' went through: ' + Line.AsJSON)
        else
          Check(Line.FindPath('result').JSONType = jtNull, Calls[I] + ' answers nothing');
      end;
    Check((Answer.FindPath('[5].args[0].params.CUPNR') <> nil) and
      (Answer.FindPath('[5].args[0].params.CUPNR').AsString = '000001'),
      'the receipt''s number comes back in the bundle');
  finally
    Answer.Free;
  end;
  Check(Seen.Count = 0, 'the sale asked the operator nothing');

  Printed := Tape;
  Check(Pos('CUPOM FISCAL', Printed) > 0, 'a fiscal receipt on the tape');
  Check(HasLine(Printed, '001 7891000100103 ARROZ TIPO 1 5KG'), 'the first item on the tape');
  Check(HasLine(Printed, '002 7891000200200 FEIJÃO PRETO 1KG'),
    'the second item, its name spelled as sent, on the tape');
  Check(HasLine(Printed, 'TOTAL R$' + Spaces(35) + '26,00'), 'the total on the tape');
  Check(HasLine(Printed, 'Dinheiro' + Spaces(35) + '30,00'), 'the cash payment on the tape');
  Check(HasLine(Printed, 'TROCO R$' + Spaces(36) + '4,00'), 'the change on the tape');
  if Failures > 0 then
    WriteLn(Printed);
end;

{ Runs the product report with the handler answering Answer (nil: no
  handler); returns what it printed and checks what the step says. }
function Report(Handler: TZelDialogHandler; Answer: Integer; out Number: UTF8String;
  out SaidYes: Boolean): UTF8String;
var
  Code: Integer;
  Line, Dialogs: TJSONData;
  Before: UTF8String;
begin
  Seen.Answer := Answer;
  Zel_SetDialogHandler(Handler, @Seen);
  Before := Tape;
  Line := Run(ReadBytes(TestData + 'product_report.json'), Code);
  try
    Check(Code = ZEL_OK, 'the report: code ' + IntToStr(Code) + ' ' + Line.AsJSON);
    Dialogs := Line.FindPath('dialogs');
    Check((Dialogs <> nil) and (Dialogs.Count = 1), 'the report asks once: ' + Line.AsJSON);
    Number := '';
    SaidYes := False;
    if (Dialogs <> nil) and (Dialogs.Count = 1) then
    begin
      Check(Dialogs.Items[0].FindPath('text').AsString = ReportQuestion,
        'the question: ' + Dialogs.Items[0].FindPath('text').AsString);
      Check(Dialogs.Items[0].FindPath('kind').AsInteger = ZEL_DIALOG_WARNING, 'a warning');
      Check(Dialogs.Items[0].FindPath('question').AsBoolean, 'a question');
      SaidYes := Dialogs.Items[0].FindPath('answer').AsBoolean;
    end;
    if Line.FindPath('args[5]') <> nil then
      Number := Line.FindPath('args[5]').AsString;
  finally
    Line.Free;
  end;
  Result := Copy(Tape, Length(Before) + 1, MaxInt);
end;

procedure CheckReportAnsweredByTheHandler;
var
  Printed, Number: UTF8String;
  SaidYes: Boolean;
begin
  Seen.Count := 0;
  Printed := Report(@Remember, 1, Number, SaidYes);
  Check(Seen.Count = 1, 'the handler was asked once, not ' + IntToStr(Seen.Count));
  Check(Seen.Text = ReportQuestion, 'the handler''s text: ' + Seen.Text);
  Check((Seen.Kind = ZEL_DIALOG_WARNING) and (Seen.Question = 1), 'the handler got a question');
  Check(SaidYes, 'the step reports the handler''s yes');
  Check((Length(Number) = 6) and (StrToIntDef(Number, 0) > 0), 'the report''s number: ' + Number);
  Check(Pos('RELATORIO DE PRODUTOS', Printed) > 0, 'the report on the tape');
  Check(HasLine(Printed, '7891000200200 FEIJÃO PRETO 1KG    1,00      6,00'),
    'a product of the report on the tape');
  Check(HasLine(Printed, 'Total das Vendas                  3,00     26,00'),
    'the report''s total on the tape');
  if Failures > 0 then
    WriteLn(Printed);

  Printed := Report(@Remember, 0, Number, SaidYes);
  Check(Seen.Count = 2, 'the handler was asked again');
  Check(not SaidYes, 'the step reports the handler''s no');
  Check(Number = '', 'no report, no number');
  Check(Printed = '', 'no report printed after a no: ' + Printed);

  Printed := Report(nil, 1, Number, SaidYes);
  Check(Seen.Count = 2, 'a removed handler is not called');
  Check(not SaidYes, 'without a handler the question is answered no');
  Check(Printed = '', 'no report printed without a handler: ' + Printed);
end;

begin
  if ParamCount < 1 then
  begin
    WriteLn('usage: sale_test TESTDATA_DIR');
    Halt(2);
  end;
  TestData := IncludeTrailingPathDelimiter(ParamStr(1));
  { Texts are UTF-8 throughout, as in a Lazarus program (LazUTF8 does the
    same): the JSON parser then keeps the accents of the driver's texts. }
  DefaultSystemCodePage := CP_UTF8;
  Seen.Magic := SeenMagic;
  CheckVersion;
  CheckRequestsThatCannotRun;
  CheckSale;
  CheckReportAnsweredByTheHandler;
  Zel_SetDialogHandler(nil, nil);
  if Failures > 0 then
  begin
    WriteLn(Failures, ' check(s) failed');
    Halt(1);
  end;
  WriteLn('sale_test: every check passed');
end.
