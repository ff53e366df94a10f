#!/usr/bin/env python3
# Draws the toolbar pictures (simple shapes, no outside artwork) into resources/pictures.
import zlib, struct, math, os
N=32; SS=4
out=os.path.join(os.path.dirname(os.path.abspath(__file__)),'pictures')
def png(path, px):
    raw=b''.join(b'\x00'+bytes(sum(([int(r),int(g),int(b),int(a)] for r,g,b,a in row),[])) for row in px)
    def chunk(t,d): return struct.pack('>I',len(d))+t+d+struct.pack('>I',zlib.crc32(t+d)&0xffffffff)
    data=b'\x89PNG\r\n\x1a\n'+chunk(b'IHDR',struct.pack('>IIBBBBB',N,N,8,6,0,0,0))+chunk(b'IDAT',zlib.compress(raw,9))+chunk(b'IEND',b'')
    open(path,'wb').write(data)
def hexc(h): return tuple(int(h[i:i+2],16) for i in (1,3,5))
def circle(cx,cy,r): return lambda x,y:(x-cx)**2+(y-cy)**2<=r*r
def ellipse(cx,cy,rx,ry): return lambda x,y:((x-cx)/rx)**2+((y-cy)/ry)**2<=1
def rect(x0,y0,x1,y1): return lambda x,y:x0<=x<=x1 and y0<=y<=y1
def rrect(x0,y0,x1,y1,r):
    def f(x,y):
        if not(x0<=x<=x1 and y0<=y<=y1): return False
        cx=min(max(x,x0+r),x1-r); cy=min(max(y,y0+r),y1-r)
        return (x-cx)**2+(y-cy)**2<=r*r
    return f
def tri(a,b,c):
    def s(p,q,r): return (p[0]-r[0])*(q[1]-r[1])-(q[0]-r[0])*(p[1]-r[1])
    def f(x,y):
        p=(x,y); d1=s(p,a,b); d2=s(p,b,c); d3=s(p,c,a)
        return not((d1<0 or d2<0 or d3<0) and (d1>0 or d2>0 or d3>0))
    return f
def AND(f,g): return lambda x,y:f(x,y) and g(x,y)
def render(layers):
    px=[[(0,0,0,0)]*N for _ in range(N)]
    for j in range(N):
        for i in range(N):
            r=g=b=a=0.0
            for shape,col in layers:
                cov=0
                for sj in range(SS):
                    for si in range(SS):
                        if shape(i+(si+.5)/SS, j+(sj+.5)/SS): cov+=1
                cov/=SS*SS
                if cov==0: continue
                cr,cg,cb=hexc(col)
                # alpha "over"
                na=cov+a*(1-cov)
                r=(cr*cov+r*a*(1-cov))/na; g=(cg*cov+g*a*(1-cov))/na; b=(cb*cov+b*a*(1-cov))/na; a=na
            px[j][i]=(round(r),round(g),round(b),round(a*255))
    return px
def person(cx,cy,s,col):
    return [(circle(cx,cy-6*s,5*s),col),(AND(ellipse(cx,cy+9*s,10*s,9*s),rect(0,0,N,cy+10*s)),col)]
def badge(col,inner):
    return [(circle(24,24,7.5),'#ffffff'),(circle(24,24,6.5),col)]+inner
def bubble(x0,y0,x1,y1,col,tail_left=True):
    tx = x0+4 if tail_left else x1-4
    t = tri((tx,y1-1),(tx+(5 if tail_left else -5),y1-1),(tx-(1 if tail_left else -1),y1+5))
    return [(rrect(x0,y0,x1,y1,4),col),(t,col)]
icons={
 'employee_man.png': person(13,13,1,'#2e8b3a'),
 'employee_man-item_hide.png': person(13,13,1,'#2e8b3a')+badge('#c0392b',[(rect(20,23,28,25),'#ffffff')]),
 'employee_man-delay.png': person(13,13,1,'#2e8b3a')+badge('#e67e22',[(rect(23.3,19.5,24.7,24.7),'#ffffff'),(rect(23.3,23.3,27.5,24.7),'#ffffff')]),
 'employee_man-item_show.png': person(13,13,1,'#2e8b3a')+badge('#7f8c8d',[(AND(circle(24,24,4.5),lambda x,y:(x-26)**2+(y-22.5)**2>16),'#ffffff')]),
 'organization-group.png': person(8,15,0.6,'#5d7fa3')+person(24,15,0.6,'#5d7fa3')+person(16,13,0.8,'#2c5d8f'),
 'man_1-info.png': person(13,13,1,'#2c5d8f')+badge('#2f80ed',[(circle(24,20.5,1.2),'#ffffff'),(rect(23,23,25,28),'#ffffff')]),
 'quote.png': bubble(2,4,30,22,'#8e5bb5')+[(circle(11,12,3),'#ffffff'),(tri((8.5,13),(13.5,13),(9,18)),'#ffffff'),(circle(20,12,3),'#ffffff'),(tri((17.5,13),(22.5,13),(18,18)),'#ffffff')],
 'chat-employee.png': bubble(1,2,25,18,'#2f80ed')+[(rect(6,8,20,9.5),'#ffffff'),(rect(6,12,16,13.5),'#ffffff')]+person(24,22,0.6,'#2e8b3a'),
 'chat-group.png': bubble(9,10,31,25,'#5d7fa3',False)+bubble(1,2,22,17,'#2f80ed'),
 'business_report.png': [(rect(5,2,27,30),'#555555'),(rect(6,3,26,29),'#ffffff'),(rect(9,18,12,26),'#2f80ed'),(rect(14.5,12,17.5,26),'#2e8b3a'),(rect(20,7,23,26),'#e67e22')],
 'save.png': [(rrect(4,4,28,28,2),'#2c5d8f'),(rect(9,4,23,12),'#ffffff'),(rect(19,5.5,21.5,10.5),'#2c5d8f'),(rect(8,17,24,28),'#ecf0f1')],
 'exclamation-mark.png': [(tri((16,2),(1,29),(31,29)),'#e67e22'),(rect(14.6,10,17.4,20),'#ffffff'),(circle(16,24.5,1.7),'#ffffff')],
 'mail-user.png': [(rect(2,7,25,25),'#2c5d8f'),(rect(3,8,24,24),'#ecf0f1'),(tri((3,8),(24,8),(13.5,17)),'#2c5d8f'),(tri((4.5,8),(22.5,8),(13.5,15.5)),'#ffffff')]+person(25,21,0.55,'#2e8b3a'),
 'print.png': [(rect(9,3,23,12),'#ffffff'),(rect(8,2,24,3),'#555555'),(rrect(3,11,29,24,2),'#555555'),(rect(9,19,23,30),'#ffffff'),(rect(11,23,21,24),'#555555'),(rect(11,26,19,27),'#555555'),(circle(25,15,1.2),'#2e8b3a')],
 'mail-add.png': [(rect(2,7,25,25),'#2c5d8f'),(rect(3,8,24,24),'#ecf0f1'),(tri((3,8),(24,8),(13.5,17)),'#2c5d8f'),(tri((4.5,8),(22.5,8),(13.5,15.5)),'#ffffff'),(circle(24,24,7.5),'#ffffff'),(circle(24,24,6.5),'#2e8b3a'),(rect(20,23.2,28,24.8),'#ffffff'),(rect(23.2,20,24.8,28),'#ffffff')],
 'button_circle_blue_left.png': [(circle(16,16,14),'#2f80ed'),(tri((9,16),(19,8),(19,24)),'#ffffff')],
 'button_circle_blue_right.png': [(circle(16,16,14),'#2f80ed'),(tri((23,16),(13,8),(13,24)),'#ffffff')],
 'chat-user_symbol_red.png': bubble(1,2,25,18,'#c0392b')+[(rect(6,8,20,9.5),'#ffffff'),(rect(6,12,16,13.5),'#ffffff')]+person(24,22,0.6,'#5d7fa3'),
 'chat-user_symbol_blue.png': bubble(1,2,25,18,'#2f80ed')+[(rect(6,8,20,9.5),'#ffffff'),(rect(6,12,16,13.5),'#ffffff')]+person(24,22,0.6,'#5d7fa3'),
 'button_rounded_red_delete.png': [(rrect(3,3,29,29,7),'#c0392b'),(AND(lambda x,y:abs((x-16)-(y-16))<=2.2,rect(9,9,23,23)),'#ffffff'),(AND(lambda x,y:abs((x-16)+(y-16))<=2.2,rect(9,9,23,23)),'#ffffff')],
 'close.png': [(circle(16,16,13),'#555555'),(circle(16,16,11.5),'#ecf0f1'),(AND(lambda x,y:abs((x-16)-(y-16))<=1.8,rect(10,10,22,22)),'#555555'),(AND(lambda x,y:abs((x-16)+(y-16))<=1.8,rect(10,10,22,22)),'#555555')],
 'employee_man-arrow_right.png': person(12,13,1,'#2e8b3a')+[(rect(18,21,25,25),'#2f80ed'),(tri((24,17),(31,23),(24,29)),'#2f80ed')],
 'note_text-edit.png': [(rect(5,3,25,29),'#555555'),(rect(6,4,24,28),'#fffbe6'),(rect(9,9,21,10.5),'#8e8e8e'),(rect(9,14,21,15.5),'#8e8e8e'),(rect(9,19,17,20.5),'#8e8e8e'),(AND(lambda x,y:abs((x-24)+(y-22))<=2,rect(18,14,30,28)),'#e67e22'),(tri((17,29),(19,25),(21,27)),'#555555')],
 'hyperlink.png': [(AND(rrect(2,10,18,22,6),lambda x,y:not rrect(5,13,15,19,3)(x,y)),'#2f80ed'),(AND(rrect(14,10,30,22,6),lambda x,y:not rrect(17,13,27,19,3)(x,y)),'#2c5d8f'),(rect(10,14.8,22,17.2),'#2f80ed')],
 'internet_upload.png': [(circle(16,16,14),'#2f80ed'),(tri((16,6),(8,16),(24,16)),'#ffffff'),(rect(13,15,19,25),'#ffffff')],
 'internet_download.png': [(circle(16,16,14),'#2e8b3a'),(tri((16,26),(8,16),(24,16)),'#ffffff'),(rect(13,7,19,17),'#ffffff')],
 'user_symbol_blue-internet.png': person(12,13,1,'#2c5d8f')+[(circle(24,24,7.5),'#ffffff'),(circle(24,24,6.5),'#2f80ed'),(AND(ellipse(24,24,2.8,6.5),lambda x,y:not ellipse(24,24,1.6,5.3)(x,y)),'#ffffff'),(rect(17.5,23.3,30.5,24.7),'#ffffff')],
}
for name,layers in icons.items():
    png(os.path.join(out,name), render(layers))
print('ok')
