/*
 * Holds common English words in one comma-separated string per initial letter. The table has 28
 * empty entries from static initialisation on, and LoadStopWords fills it by plain assignment, so
 * it has to run before the first lookup that is to find a word. A lookup can pick the entry from
 * the word's first letter and needs that one string only. The table is a shared global without a
 * lock, so filling it must not overlap with reading it from another thread.
 */
#include "core/stopwords.h"

namespace modGlobals {

// The entries cover the codes 96 to 123, one on either side of the letters. For "s", code 115, the
// index is 115 - 96 = 19. A word that starts outside this range has no entry, so an index must be
// checked before it is used.
QStringList StopWordsAlpha(28);

// Each assignment replaces the whole entry, so a second call leaves the same text instead of
// adding the words twice.
void LoadStopWords()
{
    // Indexing a QStringList does not make it longer, so the size must be right before the
    // assignments below. resize keeps what is there and adds empty strings where some are missing.
    StopWordsAlpha.resize(28);
    // Each entry holds the words of one initial letter, every word followed by a comma, in the
    // order the lists have always had. x has no entry; "`" (0) and "{" (27) stay empty.
    StopWordsAlpha[1] = QStringLiteral( // a, 56 words
        "any,able,around,afternoon,another,appreciate,about,above,abroad,according,accordingly,"
        "across,actually,adj,after,afterwards,again,against,ago,ahead,aint,all,allow,allows,"
        "almost,alone,along,alongside,already,also,although,always,amid,amidst,among,amongst,and,"
        "anybody,anyhow,anyone,anything,anyway,anyways,anywhere,apart,appear,appropriate,are,"
        "arent,aside,ask,asking,associated,available,away,awfully,");
    // Adjacent literals are joined with nothing between them, so the comma at the end of each
    // source line matters: without it "before" and "beforehand" would fuse into one word.
    StopWordsAlpha[2] = QStringLiteral( // b, 25 words
        "been,being,best,back,backward,backwards,became,because,become,becomes,becoming,before,"
        "beforehand,begin,behind,believe,below,beside,besides,better,between,beyond,both,brief,"
        "but,");
    // Contractions stand without their apostrophe, as in "cant", "cmon" and "couldnt", so a word
    // has to be brought into that form, and into lower case, before it can match.
    StopWordsAlpha[3] = QStringLiteral( // c, 31 words
        "cheers,call,could,chat,click,currently,couple,came,can,cannot,cant,caption,cause,causes,"
        "certain,certainly,changes,clearly,cmon,come,comes,concerning,consequently,consider,"
        "considering,contain,containing,contains,corresponding,couldnt,course,");
    StopWordsAlpha[4] = QStringLiteral( // d, 21 words
        "dear,day,days,dare,darent,definitely,described,despite,did,didnt,different,directly,"
        "does,doesnt,doing,done,dont,down,downwards,during,don,");
    StopWordsAlpha[5] = QStringLiteral( // e, 27 words
        "email,excuse,evening,everything,eight,each,eighty,either,else,elsewhere,end,ending,"
        "enough,entirely,especially,etc,even,ever,evermore,every,everybody,everyone,everywhere,"
        "exactly,example,except,experiencing,");
    StopWordsAlpha[6] = QStringLiteral( // f, 23 words
        "fine,four,five,fairly,far,farther,few,fewer,fifth,first,followed,following,follows,for,"
        "forever,former,formerly,forth,forward,found,from,further,furthermore,");
    StopWordsAlpha[7] = QStringLiteral( // g, 15 words
        "great,guys,give,good,get,gets,getting,given,gives,goes,going,gone,got,gotten,greetings,");
    StopWordsAlpha[8] = QStringLiteral( // h, 36 words
        "hello,hey,happy,how,here,help,had,hadnt,half,happens,hardly,has,hasnt,have,havent,"
        "having,hed,hell,hence,her,hereafter,hereby,herein,heres,hereupon,hers,herself,hes,him,"
        "himself,his,hither,hopefully,howbeit,however,hundred,");
    // Without the apostrophe some contractions read like ordinary words, so "ill" here, and
    // "shell" and "wed" further down, match the ordinary word too.
    StopWordsAlpha[9] = QStringLiteral( // i, 22 words
        "into,information,ignored,ill,immediate,inasmuch,inc,indeed,indicate,indicated,indicates,"
        "inner,inside,insofar,instead,inward,isnt,itd,itll,its,itself,ive,");
    // An entry with a single word still ends in a comma, so "just," can be searched for in the
    // same way as a word of a longer entry.
    StopWordsAlpha[10] = QStringLiteral( // j, 1 words
        "just,");
    StopWordsAlpha[11] = QStringLiteral( // k, 6 words
        "know,keep,keeps,kept,known,knows,");
    StopWordsAlpha[12] = QStringLiteral( // l, 23 words
        "like,last,left,lately,later,latter,latterly,least,less,lest,let,lets,liked,likely,"
        "likewise,little,look,looking,looks,lot,low,lower,ltd,");
    StopWordsAlpha[13] = QStringLiteral( // m, 30 words
        "may,means,many,mean,morning,months,made,mainly,make,makes,maybe,maynt,meantime,"
        "meanwhile,merely,might,mightnt,mine,minus,miss,more,moreover,most,mostly,mrs,much,must,"
        "mustnt,my,myself,");
    // "no-one" keeps its hyphen and can match only where text is not split at hyphens; "noone"
    // stands beside it for the joined spelling.
    StopWordsAlpha[14] = QStringLiteral( // n, 32 words
        "now,need,new,night,nothing,nine,name,namely,near,nearly,necessary,neednt,needs,neither,"
        "never,neverf,neverless,nevertheless,next,ninety,nobody,non,none,nonetheless,noone,"
        "no-one,nor,normally,not,notwithstanding,novel,nowhere,");
    StopWordsAlpha[15] = QStringLiteral( // o, 25 words
        "our,only,over,out,other,operator,one,obviously,off,often,okay,old,once,ones,onto,"
        "opposite,others,otherwise,ought,oughtnt,ours,ourselves,outside,overall,own,");
    StopWordsAlpha[16] = QStringLiteral( // p, 17 words
        "please,picked,possible,perfect,particular,particularly,past,per,perhaps,placed,plus,"
        "presumably,probably,provided,provides,put,putting,");
    StopWordsAlpha[17] = QStringLiteral( // q, 5 words
        "question,questions,quick,que,quite,");
    StopWordsAlpha[18] = QStringLiteral( // r, 12 words
        "regards,rather,really,reasonably,recent,recently,regarding,regardless,relatively,"
        "respectively,right,round,");
    StopWordsAlpha[19] = QStringLiteral( // s, 60 words
        "sent,see,should,subject,support,software,still,sure,seem,seeing,surely,someone,session,"
        "says,seems,sorry,send,six,seven,said,same,saw,say,saying,second,secondly,seemed,seeming,"
        "seen,self,selves,sensible,serious,seriously,several,shall,shant,she,shed,shell,shes,"
        "shouldnt,since,some,somebody,someday,somehow,something,sometime,sometimes,somewhat,"
        "somewhere,soon,specified,specify,specifying,sub,such,sup,showing,");
    StopWordsAlpha[20] = QStringLiteral( // t, 71 words
        "thanks,thing,then,there,take,try,technical,trying,today,tomorrow,told,two,three,ten,"
        "taken,taking,tell,tends,than,thank,thanx,that,thatll,thats,thatve,the,their,theirs,them,"
        "themselves,thence,thereafter,thereby,thered,therefore,therein,therell,therere,theres,"
        "thereupon,thereve,these,they,theyd,theyll,theyre,theyve,things,think,third,thirty,this,"
        "thorough,thoroughly,those,though,through,throughout,thru,thus,till,together,too,took,"
        "toward,towards,tried,tries,truly,ts,twice,");
    StopWordsAlpha[21] = QStringLiteral( // u, 18 words
        "use,used,using,understand,under,underneath,undoing,unfortunately,unless,unlike,unlikely,"
        "until,unto,upon,upwards,useful,uses,usually,");
    StopWordsAlpha[22] = QStringLiteral( // v, 8 words
        "visitor,visit,value,various,versus,very,via,viz,");
    StopWordsAlpha[23] = QStringLiteral( // w, 55 words
        "would,will,when,well,want,way,wait,wants,was,wasnt,wed,welcome,went,were,werent,weve,"
        "what,whatever,whatll,whats,whatve,whence,whenever,where,whereafter,whereas,whereby,"
        "wherein,wheres,whereupon,wherever,whether,which,whichever,while,whilst,whither,who,whod,"
        "whoever,whole,wholl,whom,whomever,whos,whose,why,willing,wish,with,within,without,"
        "wonder,wont,wouldnt,");
    // The index goes from 23 to 25: "x" has code 120 and would be entry 24, which keeps the empty
    // string it was created with.
    StopWordsAlpha[25] = QStringLiteral( // y, 13 words
        "yesterday,years,yes,yet,you,youd,youll,your,youre,yours,yourself,yourselves,youve,");
    StopWordsAlpha[26] = QStringLiteral( // z, 1 words
        "zero,");
}

} // namespace modGlobals
