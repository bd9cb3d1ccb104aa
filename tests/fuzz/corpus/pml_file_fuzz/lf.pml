head
>../etc/passwd
1234.5 88
abc
0.05
>
1
