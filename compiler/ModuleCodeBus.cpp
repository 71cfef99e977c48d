// The expansion bus runtime of the older controllers (revisions 271 to 300), written once
// after the map blocks. "\t" in the templates stands for a tab of the emitted line.
//
// Each scan advances one state: 0 sends the identification query, 1 checks the answer
// against ids[], 3 sends the programming frame once every module's address byte and CRC are
// written, 5 takes every module's answer and builds its reply from the module's map. An
// answer is rejected (counted in SI[57+i], values not taken, the reply carries only the
// address) when its CRC or address byte is wrong, or when its request code lies outside the
// module's map. The whole answer frame is cleared before each send, so a module that falls
// silent is rejected rather than read again from its last answer.

#include "compiler/ModuleCodeOlder.h"

namespace compiler::olderbus {

namespace {

// Appends a template to the output list line by line. The raw strings begin and end with a line
// break, which would give an empty first and last line, so one of each is dropped; empty lines
// inside a template stay.
void add(QStringList& out, const char* text)
{
    QString t = QString::fromUtf8(text);
    // A raw string keeps the backslash and the t as two characters, so the tab is put in here.
    t.replace(QStringLiteral("\\t"), QStringLiteral("\t"));
    QStringList lines = t.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.first().isEmpty())
        lines.removeFirst();
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    out << lines;
}

// The address and request code of the reply to a module's answer (the acknowledgement
// while `ack`), before its data bytes.
const char* kReplyHead = R"(
   if (ack)
   {
    ROpCode=1;
    reply[0]=0x5a;
   }
   else
    reply[0]=i+1;
   reply[1]=ROpCode;
)";

// Data bytes 2..5 of the reply: the four map bytes of the request code.
const char* kReplyFourBytes = R"(
   for (l=0;l<4;l++)
    reply[2+l]=map[(ROpCode-1)*4+l];
)";

// The reply: its head, the data bytes `data`, then `rest` (the lines that close the module's block).
void reply(QStringList& out, const char* data, const QStringList& rest = {})
{
    // The head has to come before the data: for an acknowledgement it sets ROpCode to 1, and the
    // data lines use ROpCode to pick the map bytes. With kReplyFourBytes an acknowledgement thus
    // carries map[0] to map[3], and code 26 carries map[100] to map[103].
    add(out, kReplyHead);
    add(out, data);
    out << rest;
}

// The reply of an accepted answer whose data are w map bytes for the request code in force;
// `extra` is written into data byte w (the status byte of the 9-byte messages).
const char* kHead = R"(
if((*expansions_ready==0) && ((*ModulDelay)==0))
{
 uint16_t CRCHESAP;
 int lk;
 for (lk=0;lk<16;lk++)
 {
\t  MODUL[lk*4]=99;
\t  MODUL[lk*4+1]=99;
\t  CRCHESAP=osapi->CRC16(&MODUL[lk*4],2);
\t  MODUL[lk*4+2]=(uint8_t)(CRCHESAP & 0xff);
\t  MODUL[lk*4+3]=(uint8_t)(CRCHESAP >> 8);
 }
 osapi->ExpansionSendStream(VORN_EXPANSION_STROBE_ID, MODUL, 64, resp);
 *expansions_ready=1;
}
else if(*expansions_ready==1)
{
 if (resp->Status == VORN_EXPANSION_QUERY_STATUS_TIMEOUT)
  *expansions_ready=0;
 else if (resp->Status == VORN_EXPANSION_QUERY_STATUS_SUCCESS)
 {
  int msg;
  uint16_t crc1, crc2;
  *expansions_ready=3;
  for (msg=0;msg<16;msg++)
  {
   crc1=osapi->CRC16(&resp->Data[msg*4],2);
   crc2=(uint16_t)(resp->Data[msg*4+2] | (resp->Data[msg*4+3] << 8));
   if ((crc1!=crc2) || (resp->Data[msg*4]!=ids[0 + msg * 2]) || (resp->Data[msg*4+1]!=ids[1 + msg * 2]))
   {
    *expansions_ready=0;
    *ModulDelay=300;
    *osapi->Errno=5;
    break;
   }
  }
 }
}
else if((*expansions_ready==3) && ((resp->Status == VORN_EXPANSION_QUERY_STATUS_SUCCESS) || (resp->Status == VORN_EXPANSION_QUERY_STATUS_TIMEOUT)))
{
 int i;
 for (i=0;i<EXPANSION_COUNT;i++)
 {
\t\tMODUL[EXP_MSG_START[i]] =0;
  *(uint16_t*)&MODUL[EXP_MSG_START[i]+EXP_MSG_SIZES[i]-2] = osapi->CRC16(&MODUL[EXP_MSG_START[i]],EXP_MSG_SIZES[i]-2);
 }
 *osapi->Errno=0;
    SB[0]=1;
 osapi->ExpansionSendStream(VORN_EXPANSION_STROBE_PROGRAM, MODUL, EXPANSION_FRAME_SIZE, resp);
 *expansions_ready=5;
}
else if((*expansions_ready==5) && ((resp->Status == VORN_EXPANSION_QUERY_STATUS_SUCCESS) || (resp->Status == VORN_EXPANSION_QUERY_STATUS_TIMEOUT)))
{
)";

// Opens the loop over the modules and judges each answer. The CRC covers all but the last two
// bytes and is stored low byte first. A first byte of 0xa5 marks an acknowledgement, which skips
// the request code test, as does a module whose EXP_MAP_CODES entry is 0. ROpCode is declared
// outside the loop and keeps the previous module's code after a rejection, so a family block may
// use it only where crc_fail[i] is 0.
const char* kLoopHead = R"(
 unsigned char ROpCode = 0, RModData;
 int idx, i, l, sai;
 for (i=0;i<EXPANSION_COUNT;i++)
 {
  int msg_size = EXP_MSG_SIZES[i];
  uint8_t *frame = &resp->Data[EXP_MSG_START[i]];
  uint8_t *reply = &MODUL[EXP_MSG_START[i]];
  uint8_t *map = (uint8_t *)ModulMap[i];
  uint16_t crc1 = osapi->CRC16(frame, msg_size-2);
  uint16_t crc2 = (uint16_t)(frame[msg_size-2] | (frame[msg_size-1] << 8));
  int ack = (frame[0]==0xa5);
  if ((crc1!=crc2) || ((frame[0]!=0xa5) && (frame[0]!=i+1)) || ((!ack) && (EXP_MAP_CODES[i]!=0) && ((frame[1]<1) || (frame[1]>EXP_MAP_CODES[i]))))
  {
   crc_fail[i]=1;
   SI[57+i]++;
  }
  else
  {
   ROpCode=frame[1];
   if (i==0)
    SI[32]++;
  }
)";

// The output bits are copied into the map even when the answer was rejected, so the next accepted
// answer gets current values; only the reply depends on crc_fail. Module i owns the 16 operands
// from 16*(i+1): for i = 0 and l = 9, QP[25] goes to bit 1 of map[2]. On Exit the operands are
// cleared first, so zeros are sent.
const char* kOutputs16 = R"(
//16 dijital cikis modulu
  if ((ids[i*2]==0) && (ids[i*2+1]==15))
  {
   for (l=0;l<16;l++)
   {
    idx=16*(i+1)+l;
    if (osapi->Exit==1)
     QP[idx]=0;
    if (QP[idx])
     map[1+l/8] |= (uint8_t)(1u<<(l-8*(l/8)));
    else
     map[1+l/8] &= (uint8_t)~(1u<<(l-8*(l/8)));
   }
   if (crc_fail[i]==0)
   {
    if (ack)
    {
     reply[0]=0x5a; reply[1]=1; reply[2]=i+1; reply[3]=0;
    }
    else
    {
     reply[0]=i+1; reply[1]=ROpCode; reply[2]=map[1]; reply[3]=map[2];
    }
   }
  }
)";

// Only request code 18 brings input states, eight per byte in frame[2] and frame[3]. While SI[115]
// is not 0 the IP operands keep their values, but the module still gets its reply.
const char* kInputs16 = R"(
//16 dijital giris modulu
  if ((ids[i*2]==0) && (ids[i*2+1]==16) && (crc_fail[i]==0))
  {
   for (l=0;l<16;l++)
   {
    int byteno=l/8;
    idx=16*(i+1)+l;
    if ((frame[0]==i+1) && (ROpCode==18))
    {
     RModData=frame[2+byteno];
     if (SI[115]==0)
      IP[idx]=(RModData>>(l-8*byteno))&1;
    }
   }
   if (ack)
   {
    reply[0]=0x5a; reply[1]=1; reply[2]=i+1; reply[3]=0;
   }
   else
   {
    reply[0]=i+1; reply[1]=ROpCode; reply[2]=map[ROpCode-1]; reply[3]=0;
   }
  }
)";

// Request code 10 works both ways: its answer brings the inputs in frame[2], and its reply takes
// map[10-1], the byte the outputs were just gathered into. The outputs are gathered before the
// reply for that reason, and also when the answer was rejected.
const char* kDigital8 = R"(
//8 giris 8 cikis modulu
  if ((ids[i*2]==0) && ((ids[i*2+1]==1) || (ids[i*2+1]==3)))
  {
   for (l=0;l<8;l++)
   {
    idx=16*(i+1)+l;
    if (osapi->Exit==1)
     QP[idx]=0;
    if (QP[idx])
     map[9] |= (uint8_t)(1u<<l);
    else
     map[9] &= (uint8_t)~(1u<<l);
    if ((crc_fail[i]==0) && (frame[0]==i+1) && (ROpCode==10))
    {
     RModData=frame[2];
     if (SI[115]==0)
      IP[idx]=(RModData>>l)&1;
    }
   }
   if (crc_fail[i]==0)
   {
    if (ack)
    {
     ROpCode=1;
     reply[0]=0x5a;
    }
    else
     reply[0]=i+1;
    reply[1]=ROpCode;//OPCode geri döndür
    reply[2]=map[ROpCode-1];
   }
  }
)";

// Codes 26 to 29 bring the value of channel c = 0 to 3. The raw value goes to SI[200+c], but the
// map takes it only up to 60000, so a higher one leaves the last good value there. The code is
// then changed to 24 or 25 to send an output value back: for 24 the reply reads map[(24-1)*2] =
// map[46], which was filled from offset 66 just before. The block's brace stays open for the reply
// lines.
const char* kAnalog = R"(
//analog modul
  if ((ids[i*2]==0) && ((ids[i*2+1]==5) || (ids[i*2+1]==6) || (ids[i*2+1]==7)) && (crc_fail[i]==0))
  {
   uint32_t TempValue1;
   if (osapi->Exit==1)
   {
    EXP_MAP_I32(map,66)=0;
    EXP_MAP_I32(map,70)=0;
   }
   TempValue1=(uint32_t)(frame[2] | (frame[3] << 8));
   if ((ROpCode>=26) && (ROpCode<=29))
   {
    int c=ROpCode-26;
    SI[200+c]=(int32_t)TempValue1;
    if (TempValue1<=60000)
     EXP_MAP_I32(map,50+4*c)=(int32_t)TempValue1;
    if (*(uint16_t*)&map[2+2*c]==2)
     EXP_MAP_U8(map,74+4*c)=(TempValue1==65535) ? 1 : 0;
    if ((c==0) || (c==2))
    {
     *(uint16_t*)&map[46]=(uint16_t)EXP_MAP_I32(map,66);
     ROpCode=24;
    }
    else
    {
     *(uint16_t*)&map[48]=(uint16_t)EXP_MAP_I32(map,70);
     ROpCode=25;
    }
   }
)";

// Analog map entries are two bytes per request code, unlike the four of kReplyFourBytes. The last
// line closes the block opened in kAnalog.
const char* kAnalogReply = R"(
   reply[2]=map[(ROpCode-1)*2];
   reply[3]=map[(ROpCode-1)*2+1];
  }
)";

// Codes 13, 17, 21 and 25 clear one byte each, so 21 clears offset 164+4*2 = 172. Codes 30 to 33
// bring a channel's two values; 32767 sets the channel's byte at 148+4*c and zeroes its value,
// while 30001 to 32766 leave the stored value alone. The reply then uses code 26+c.
const char* kThermocouple = R"(
//termokupl modulu
  if ((ids[i*2]==0) && (ids[i*2+1]==8) && (crc_fail[i]==0))
  {
   int16_t TempValue1=(int16_t)(frame[2] | (frame[3] << 8));
   int16_t PIDOutValue=(int16_t)(frame[4] | (frame[5] << 8));
   if ((ROpCode==13) || (ROpCode==17) || (ROpCode==21) || (ROpCode==25))
    EXP_MAP_U8(map,164+4*((ROpCode-13)/4))=0;
   if ((ROpCode>=30) && (ROpCode<=33))
   {
    int c=ROpCode-30;
    if (TempValue1<=30000)
     EXP_MAP_I32(map,132+4*c)=TempValue1;
    if (PIDOutValue<32000)
     EXP_MAP_I32(map,116+4*c)=PIDOutValue;
    if (TempValue1==32767)
    {
     EXP_MAP_U8(map,148+4*c)=1;
     EXP_MAP_I32(map,132+4*c)=0;
    }
    else
     EXP_MAP_U8(map,148+4*c)=0;
    ROpCode=26+c;
   }
)";

// The PID families: `universal` selects the pair test and the value handling.
const char* kPidHead = R"(
  {
   int16_t TempValue1=(int16_t)(frame[2] | (frame[3] << 8));
   int16_t PIDOutValue=(int16_t)(frame[4] | (frame[5] << 8));
   int16_t PIDStatusBits=(int16_t)(((int8_t)frame[6]) >> 1);
   uint8_t tunestart=frame[6] & 1;
   union { uint32_t u; float f; } UpdateDeger;
   UpdateDeger.u=(uint32_t)frame[2] | ((uint32_t)frame[3] << 8) | ((uint32_t)frame[4] << 16) | ((uint32_t)frame[5] << 24);
   if (ROpCode<=45)
   {
    if (UpdateDeger.u!=0xffffffff)
    {
     int adresofset=0;
     float fUpdateDeger=UpdateDeger.f;
     if ((ROpCode>=10) && (ROpCode<=12)) adresofset=292+(ROpCode-10)*4;
     if ((ROpCode>=14) && (ROpCode<=16)) adresofset=304+(ROpCode-14)*4;
     if ((ROpCode>=18) && (ROpCode<=20)) adresofset=316+(ROpCode-18)*4;
     if ((ROpCode>=22) && (ROpCode<=24)) adresofset=328+(ROpCode-22)*4;
     if (adresofset!=0)
     {
      EXP_MAP_F(map,adresofset)=fUpdateDeger;
      *(float*)&map[(ROpCode-1)*4]=fUpdateDeger;
     }
    }
    if ((ROpCode==33) || (ROpCode==37) || (ROpCode==41) || (ROpCode==45))
     EXP_MAP_U8(map,228+4*((ROpCode-33)/4))=0;
   }
   if ((ROpCode>=50) && (ROpCode<=53))
   {
    int c=ROpCode-50;
    //PID off: the status register is the shared dummy, autotune never starts
    if (*(uint32_t*)&map[260+4*c]==(uint32_t)&PLC_DUMMY[0])
     tunestart=0;
    else
    {
     if (EXP_MAP_I32(map,260+4*c)<2)
     {
      tunestart=(uint8_t)(EXP_MAP_I32(map,260+4*c) & 0xff);
      if (tunestart==0)
       PIDStatusBits=0;
     }
     if (PIDStatusBits>=2)
      EXP_MAP_I32(map,260+4*c)=PIDStatusBits;
    }
)";

// Continues the branch for codes 50 to 53 that kPidHead leaves open, and uses its c, TempValue1
// and PIDOutValue. A first value of 32767 sets the byte at 212+4*c and zeroes the stored value;
// 30001 to 32766 keep the old one.
const char* kPidValues = R"(
    if (TempValue1<=30000)
     EXP_MAP_I32(map,244+4*c)=TempValue1;
    if (PIDOutValue<32000)
     EXP_MAP_I32(map,276+4*c)=PIDOutValue;
    if (TempValue1==32767)
    {
     EXP_MAP_U8(map,212+4*c)=1;
     EXP_MAP_I32(map,244+4*c)=0;
    }
    else
     EXP_MAP_U8(map,212+4*c)=0;
)";

// Takes the place of kPidValues. If the channel's map entry at 4+4*c is 12, all four data bytes
// form one 32-bit value; otherwise the first two are a signed 16-bit value. The value is stored
// first and zeroed afterwards when it marks a fault, so the order of the two steps matters.
const char* kUniversalValues = R"(
    if (*(uint32_t*)&map[4+4*c]!=12)
    {
     if (TempValue1<=30000)
      EXP_MAP_I32(map,244+4*c)=TempValue1;
     if (TempValue1<=-32766)
     {
      EXP_MAP_U8(map,212+4*c)=1;
      EXP_MAP_I32(map,244+4*c)=0;
     }
     else
      EXP_MAP_U8(map,212+4*c)=0;
    }
    else
    {
     uint32_t mVDeger=UpdateDeger.u;
     EXP_MAP_I32(map,244+4*c)=(int32_t)mVDeger;
     if (TempValue1==-32768)
     {
      EXP_MAP_U8(map,212+4*c)=1;
      EXP_MAP_I32(map,244+4*c)=0;
     }
     else
      EXP_MAP_U8(map,212+4*c)=0;
    }
    if (PIDOutValue<32000)
     EXP_MAP_I32(map,276+4*c)=PIDOutValue;
)";

// The reply to codes 50 to 53 uses codes 46 to 49: for 53, c is 3 and the reply carries the four
// bytes from map[(49-1)*4] = map[192]. The brace here closes only the branch for those codes, not
// the module's block.
const char* kPidTail = R"(
    ROpCode=46+c;
   }
)";

// The three highest positive values are status marks: 0x7fffffff, 0x7ffffffe and 0x7ffffffd store
// 1, 2 and 3 at 40+4*c, and other values store 0. The raw value is stored at 32+4*c in either
// case, so the status has to be read along with it.
const char* kLoadCell = R"(
//yuk hucresi modulu
  if ((ids[i*2]==0) && ((ids[i*2+1]==10) || (ids[i*2+1]==12)) && (crc_fail[i]==0))
  {
   if ((ROpCode==9) || (ROpCode==10))
   {
    int c=ROpCode-9;
    uint32_t v=(uint32_t)frame[2] | ((uint32_t)frame[3] << 8) | ((uint32_t)frame[4] << 16) | ((uint32_t)frame[5] << 24);
    EXP_MAP_I32(map,40+4*c)=(v==0x7fffffff) ? 1 : (v==0x7ffffffe) ? 2 : (v==0x7ffffffd) ? 3 : 0;
    EXP_MAP_I32(map,32+4*c)=(int32_t)v;
    ROpCode=1;
   }
)";

// The CRC is written last because it covers the reply bytes set by the family blocks or by the
// rejection lines here. Those lines stop before the CRC: a 4-byte message has only byte 1 zeroed.
// The lines after the state chain run in every state and jump to sonblm until state 5 is reached.
const char* kTail = R"(
  if (crc_fail[i])
  {
   reply[0]=i+1;
   for (l=1;(l<msg_size-2) && (l<6);l++)
    reply[l]=0;
  }
  *(uint16_t*)&MODUL[EXP_MSG_START[i]+EXP_MSG_SIZES[i]-2] = osapi->CRC16(&MODUL[EXP_MSG_START[i]],EXP_MSG_SIZES[i]-2);
\t}//for
 for (sai=0;sai<EXPANSION_FRAME_SIZE;sai++)
  resp->Data[sai]=0;
 osapi->ExpansionSendStream(VORN_EXPANSION_STROBE_PROGRAM, MODUL, EXPANSION_FRAME_SIZE, resp);
 *expansions_ready=5;
}
 SI[55] =*expansions_ready;
 SI[37] =VORN_MEM_USAGE();
  \tif (*expansions_ready!=5)
\t\tgoto sonblm;
//ModulSon
)";

} // namespace

// Joins the templates into one piece of C. Their order is fixed by the braces: kHead opens the
// state 5 branch, kLoopHead the module loop, and kTail closes both. Only the families in the frame
// get a block, and the emitted ids[] tests choose the block for each module at run time.
QStringList runtime(const Frame& frame)
{
    QStringList out;
    add(out, kHead);
    // Declared inside the state 5 branch, so it starts afresh on each pass; the loop only ever
    // sets entries to 1.
    out << QStringLiteral("\tint crc_fail[EXPANSION_COUNT] = {") + frame.zeroList + QStringLiteral("};");
    add(out, kLoopHead);
    const auto has = [&](Family f) { return frame.families.count(f) > 0; };
    if (has(Family::Outputs16))
        add(out, kOutputs16);
    if (has(Family::Inputs16))
        add(out, kInputs16);
    if (has(Family::Digital8))
        add(out, kDigital8);
    if (has(Family::Analog)) {
        add(out, kAnalog);
        reply(out, kAnalogReply);
    }
    if (has(Family::Thermocouple)) {
        add(out, kThermocouple);
        reply(out, kReplyFourBytes, {QStringLiteral("  }")});
    }
    if (has(Family::Pid)) {
        out << QStringLiteral("//termokupl ve PT modulu (PID)")
            << QStringLiteral("  if ((ids[i*2]==0) && ((ids[i*2+1]==9) || (ids[i*2+1]==11)) && (crc_fail[i]==0))");
        // kPidHead starts with the brace of the condition above and leaves the branch for codes 50
        // to 53 open. The value template must follow it and kPidTail must close that branch before
        // the reply is written.
        add(out, kPidHead);
        add(out, kPidValues);
        add(out, kPidTail);
        // These messages have a third data part: byte 6 returns tunestart, which kPidHead reads
        // from the answer or, while the map entry at 260+4*c is below 2, takes from that entry.
        reply(out, kReplyFourBytes, {QStringLiteral("   reply[6]=tunestart;"), QStringLiteral("  }")});
    }
    if (has(Family::Universal)) {
        out << QStringLiteral("//universal giris modulu")
            << QStringLiteral("  if ((ids[i*2]==0) && ((ids[i*2+1]==14) || (ids[i*2+1]==17)) && (crc_fail[i]==0))");
        add(out, kPidHead);
        add(out, kUniversalValues);
        add(out, kPidTail);
        reply(out, kReplyFourBytes, {QStringLiteral("   reply[6]=tunestart;"), QStringLiteral("  }")});
    }
    if (has(Family::LoadCell)) {
        add(out, kLoadCell);
        reply(out, kReplyFourBytes, {QStringLiteral("   reply[6]=0;"), QStringLiteral("  }")});
    }
    add(out, kTail);
    return out;
}

} // namespace compiler::olderbus
